#include "OLIntegrityCheckWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

OLIntegrityCheckWindow::OLIntegrityCheckWindow(QObject* parent)
    : OLSheetController(QStringLiteral("IntegrityCheckWindow"), parent) {
    window();
}

void OLIntegrityCheckWindow::buildContent(QDialog* sheet) {
    sheet->setWindowTitle(tr("Integrity Check"));
    auto* layout = new QVBoxLayout(sheet);
    m_statusLabel = new QLabel(sheet);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_progressIndicator = new QProgressBar(sheet);
    m_progressIndicator->setTextVisible(false);
    m_issuesTextView = new QPlainTextEdit(sheet);
    m_issuesTextView->setObjectName(QStringLiteral("issuesTextView"));
    m_issuesTextView->setReadOnly(true);
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_issuesTextView);

    auto* buttons = new QHBoxLayout;
    m_helpButton = new QPushButton(tr("Help"), sheet);
    m_viewLogButton = new QPushButton(tr("View Log"), sheet);
    m_viewLogButton->hide();
    m_dismissButton = new QPushButton(tr("Dismiss"), sheet);
    buttons->addWidget(m_helpButton);
    buttons->addWidget(m_viewLogButton);
    buttons->addStretch(1);
    buttons->addWidget(m_dismissButton);
    layout->addLayout(buttons);
    connect(m_dismissButton, &QPushButton::clicked, this, &OLIntegrityCheckWindow::dismissRequested);
    connect(m_helpButton, &QPushButton::clicked, this, &OLIntegrityCheckWindow::helpRequested);
    connect(m_viewLogButton, &QPushButton::clicked, this, &OLIntegrityCheckWindow::viewLogRequested);
}
