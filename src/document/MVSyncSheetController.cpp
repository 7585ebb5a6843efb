/*
 * Shows the progress of a sync in a sheet. buildContent() makes the widgets and connects the
 * controller's progress signal, prepareForOperation() resets them for a run, and updateProgress()
 * reads the current values from the controller. The disabled Cancel button doubles as the mark of
 * a pending cancel.
 */
#include "document/MVSyncSheetController.h"

#include "sync/MVSyncController.h"
#include "ui_MVSyncSheetController.h"

#include <QDialog>
#include <QVBoxLayout>

MVSyncSheetController::MVSyncSheetController(MVSyncController* controller, QObject* parent)
    : OLSheetController(QStringLiteral("SyncService"), parent), m_controller(controller) {}

void MVSyncSheetController::buildContent(QDialog* sheet) {
    auto* content = new QWidget(sheet);
    Ui::MVSyncSheetController ui;
    ui.setupUi(content);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    sheet->setWindowTitle(tr("Sync"));
    m_titleLabel = ui.titleLabel;
    m_messageLabel = ui.messageLabel;
    m_deltaLabel = ui.deltaLabel;
    m_progressBar = ui.progressBar;
    m_cancelButton = ui.cancelButton;
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // Disabled so that a run is asked to cancel only once; the sheet itself stays open here.
        m_cancelButton->setEnabled(false);
        m_messageLabel->setText(tr("Canceling…"));
        emit cancelRequested();
    });
    if (m_controller)
        connect(m_controller, &MVSyncController::syncProgressChanged, this, &MVSyncSheetController::updateProgress);
}

void MVSyncSheetController::prepareForOperation(const QString& title) {
    // Called for its effect: the label pointers are null until the window has been built.
    window();
    m_titleLabel->setText(title);
    m_messageLabel->setText(tr("Preparing…"));
    m_deltaLabel->clear();
    m_progressBar->setValue(0);
    m_cancelButton->setEnabled(true);
    m_cancelButton->setFocus();
}

void MVSyncSheetController::updateProgress() {
    if (!m_controller || !m_progressBar)
        return;
    const double progress = m_controller->syncProgress();
    // The fraction is cut off, so 99.7 shows as 99 and the bar does not look full too early.
    m_progressBar->setValue(int(progress));
    const QString message = m_controller->syncProgressMessage();
    // After Cancel the button is disabled, so later messages do not overwrite the canceling text,
    // while the bar and percentage keep moving.
    if (!message.isEmpty() && m_cancelButton->isEnabled())
        m_messageLabel->setText(message);
    m_deltaLabel->setText(tr("%1% done").arg(int(progress)));
}
