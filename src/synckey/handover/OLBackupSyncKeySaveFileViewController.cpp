/*
 * Encrypts the sync key and writes it to a file the user picks. prepareAndExportSyncKey starts the
 * worker, encryptionFinished checks its result and opens the file dialog, and saveTo writes the
 * file or, on cancel, asks to be popped. m_syncKeyURLString holds the encrypted strings once they
 * have passed the checks, so a later attempt goes straight to the dialog. Failures lead to
 * showError, from where Retry starts the sequence again.
 */
#include "synckey/handover/OLBackupSyncKeySaveFileViewController.h"

#include "platform/corekeyloft/MVSyncKeyFile.h"
#include "platform/corekeyloft/ui/Prompts.h"
#include "ui_OLBackupSyncKeySaveFileViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

Q_LOGGING_CATEGORY(lcSyncKeySave, "keyloft.synckey.save")

OLBackupSyncKeySaveFileViewController::OLBackupSyncKeySaveFileViewController(QWidget* parent)
    : OLBackupSyncKeyNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLBackupSyncKeySaveFileViewController>()) {
    m_ui->setupUi(this);
    m_ui->errorLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    connect(m_ui->retryButton, &QPushButton::clicked, this, &OLBackupSyncKeySaveFileViewController::retrySaveFile);
    connect(m_ui->doneButton, &QPushButton::clicked, this, &OLBackupSyncKeySaveFileViewController::didBackupSyncKey);
    connect(&m_watcher, &QFutureWatcher<OLSyncKeyEncryptionResult>::finished, this,
            &OLBackupSyncKeySaveFileViewController::encryptionFinished);
    resetInterface();
}

OLBackupSyncKeySaveFileViewController::~OLBackupSyncKeySaveFileViewController() {
    // Waits for an encryption still held by the watcher, so that it does not run on past the page.
    m_watcher.waitForFinished();
}

QFileDialog* OLBackupSyncKeySaveFileViewController::makeSaveDialog(QWidget* parent) {
    // A full file path as the starting directory opens the dialog in the home folder with the name
    // filled in; a name typed without a suffix gets the default one.
    auto* dialog = new QFileDialog(
        parent, tr("Save As File"),
        QDir::home().filePath(MVSyncKeyFile::ProposedName + QLatin1Char('.') + MVSyncKeyFile::Extension),
        MVSyncKeyFile::NameFilter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(MVSyncKeyFile::Extension);
    return dialog;
}

void OLBackupSyncKeySaveFileViewController::viewWillAppear() {
    OLBackupSyncKeyNavigationContentViewController::viewWillAppear();
    resetInterface();
}

// Returns to the busy state, with no trace of an earlier error or finished save. It starts no
// work: the export begins in prepareAndExportSyncKey.
void OLBackupSyncKeySaveFileViewController::resetInterface() {
    m_ui->errorStackView->hide();
    m_ui->saveCompleteStack->hide();
    m_ui->doneButton->hide();
    m_ui->progressTextField->show();
    m_ui->progressBar->setRange(0, 0); // indeterminate
    m_ui->progressBar->setValue(0);
}

void OLBackupSyncKeySaveFileViewController::retrySaveFile() {
    resetInterface();
    prepareAndExportSyncKey();
}

void OLBackupSyncKeySaveFileViewController::prepareAndExportSyncKey() {
    if (!m_syncKeyURLString.isEmpty()) {
        // Already encrypted by this page: the same content again, after the event that got here.
        QTimer::singleShot(0, this, &OLBackupSyncKeySaveFileViewController::encryptionFinished);
        return;
    }
    // Reached on a first run or after a failed encryption, since a failure leaves
    // m_syncKeyURLString empty. Retry therefore encrypts again in that case, but not after a
    // failed write.
    if (!m_encryption) {
        showError(tr("Encryption failed."));
        return;
    }
    m_watcher.setFuture(QtConcurrent::run(m_encryption));
}

void OLBackupSyncKeySaveFileViewController::showError(const QString& text) {
    m_ui->progressTextField->hide();
    m_ui->errorLabel->setText(text);
    m_ui->errorStackView->show();
    m_ui->retryButton->setFocus(Qt::OtherFocusReason);
}

void OLBackupSyncKeySaveFileViewController::encryptionFinished() {
    m_ui->progressBar->setRange(0, 1);
    m_ui->progressBar->setValue(1);
    // The watcher gets here with the list still empty, the timer with it filled; only the first
    // case reads the watcher's result.
    if (m_syncKeyURLString.isEmpty()) {
        const OLSyncKeyEncryptionResult result = m_watcher.result();
        if (!result.success) {
            showError(tr("Encryption failed."));
            return;
        }
        if (result.qrURLStrings.size() != 2) {
            showError(tr("Unexpected number of QR codes."));
            return;
        }
        m_syncKeyURLString = result.qrURLStrings;
    }
    // A cancelled dialog gives no paths, which saveTo receives as an empty path.
    Prompts::shared().filePanel(makeSaveDialog(this), [self = QPointer(this)](const QStringList& paths) {
        if (self)
            self->saveTo(paths.isEmpty() ? QString() : MVSyncKeyFile::pathWithExtension(paths.first()));
    });
}

void OLBackupSyncKeySaveFileViewController::saveTo(const QString& path) {
    if (path.isEmpty()) {
        emit popRequested();
        return;
    }
    m_ui->progressTextField->hide();
    Error error;
    if (!MVSyncKeyFile::write(path, m_syncKeyURLString, &error)) {
        qCWarning(lcSyncKeySave).noquote()
            << QStringLiteral("Error when trying to write sync key: %1").arg(error.localizedDescription());
        showError(error.localizedDescription());
        return;
    }
    // Done appears only after a successful write, so the button cannot report a backup that was
    // not made.
    m_ui->saveCompleteStack->show();
    m_ui->doneButton->show();
    m_ui->doneButton->setFocus(Qt::OtherFocusReason);
}
