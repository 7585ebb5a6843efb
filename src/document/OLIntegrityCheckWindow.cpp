/*
 * Fills the integrity check's sheet from its generated form and turns the three button clicks into
 * signals, so whoever listens decides what they do.
 */
#include "document/OLIntegrityCheckWindow.h"

#include "ui_OLIntegrityCheckWindow.h"

#include <QDialog>
#include <QPushButton>

OLIntegrityCheckWindow::OLIntegrityCheckWindow(QObject* parent)
    : OLSheetController(QStringLiteral("IntegrityCheckWindow"), parent) {
    // The window is asked for here because a virtual call from the base constructor would not yet
    // reach this class's buildContent.
    window();
}

void OLIntegrityCheckWindow::buildContent(QDialog* sheet) {
    Ui::OLIntegrityCheckWindow ui;
    ui.setupUi(addContentWidget(sheet));
    sheet->setWindowTitle(tr("Integrity Check"));
    m_statusLabel = ui.statusLabel;
    m_progressIndicator = ui.progressIndicator;
    m_issuesTextView = ui.issuesTextView;
    m_helpButton = ui.helpButton;
    m_viewLogButton = ui.viewLogButton;
    m_dismissButton = ui.dismissButton;
    // Shown only when the file check failed.
    m_viewLogButton->hide();
    connect(m_dismissButton, &QPushButton::clicked, this, &OLIntegrityCheckWindow::dismissRequested);
    connect(m_helpButton, &QPushButton::clicked, this, &OLIntegrityCheckWindow::helpRequested);
    connect(m_viewLogButton, &QPushButton::clicked, this, &OLIntegrityCheckWindow::viewLogRequested);
}
