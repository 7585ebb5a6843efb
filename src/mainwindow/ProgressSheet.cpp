/*
 * Builds a modal progress dialog whose owner drives it: begin opens it without an OK button,
 * showOK offers the button when the work ends, and dismiss closes it. A click on OK or an accepted
 * Escape only emits dismissRequested, so the owner must answer with dismiss.
 */
#include "mainwindow/ProgressSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ProgressSheet::ProgressSheet(const QString& objectName, bool withCancelButton, QWidget* window) : QDialog(window) {
    setObjectName(objectName);
    setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    setMinimumWidth(360);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressIndicator"));
    m_bar->setTextVisible(false);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("progressMessage"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("progressButtonOK"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (withCancelButton) {
        m_cancel = new QPushButton(tr("Cancel"), this);
        m_cancel->setObjectName(QStringLiteral("progressButtonCancel"));
        m_cancel->setEnabled(false);
        buttons->addWidget(m_cancel);
    }
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &ProgressSheet::dismissRequested);
}

void ProgressSheet::begin() {
    // OK is reset before opening because showOK may have left it visible from an earlier run.
    m_ok->setEnabled(false);
    m_ok->hide();
    m_ok->setDefault(false);
    if (m_cancel)
        m_cancel->show();
    // open returns at once, so the caller's work goes on while the sheet is up.
    open();
}

void ProgressSheet::showOK() {
    m_ok->setEnabled(true);
    m_ok->show();
    m_ok->setDefault(true);
    if (m_cancel)
        m_cancel->hide();
}

void ProgressSheet::dismiss() {
    // Hiding directly does not emit QDialog's finished signal.
    hide();
    setResult(QDialog::Accepted);
}

// The base reject is not called, so the sheet stays open until dismiss; closing the window by its
// frame comes through here too.
void ProgressSheet::reject() {
    // Escape closes the sheet only once OK offers to.
    if (m_ok->isVisible() && m_ok->isEnabled())
        emit dismissRequested();
}
