/*
 * Turns a sync key file and its password into the stored sync key. A submit copies the password
 * and path, then a thread-pool task reads and decrypts the file and queues the outcome back to the
 * page. There the key is stored through the shared helper, after a question if a different key is
 * already held. Success, failure and the Cancel choice end in completedAttemptingToSetSyncKey,
 * which sets the widgets and emits importFinished. The file URL has to be set before the submit,
 * which reads it.
 */
#include "synckey/OLSyncKeyImportFileViewController.h"

#include "ui_OLSyncKeyImportFileViewController.h"

#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/MVSyncKeyFile.h"
#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"
#include "synckey/OLSyncKeyCheckMark.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

OLSyncKeyImportFileViewController::OLSyncKeyImportFileViewController(QWidget* parent)
    : OLNavigationContentViewController(parent), m_ui(std::make_unique<Ui::OLSyncKeyImportFileViewController>()) {
    m_ui->setupUi(this);
    setCalculatesOwnKeyViewLoop(false);
    m_ui->errorLabel->clear();
    m_ui->errorLabel->hide();
    m_ui->statusField->clear();
    m_ui->statusField->hide();
    m_ui->plaintextField->hide();
    m_ui->progressBar->hide();
    m_ui->checkMarkStackView->hide();
    for (QLineEdit* field : {m_ui->passwordField, m_ui->plaintextField}) {
        connect(field, &QLineEdit::textChanged, this, &OLSyncKeyImportFileViewController::validatePasswordField);
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_ui->submitButton->isEnabled())
                importSyncKeyFile();
        });
    }
    connect(m_ui->showPasswordCheckbox, &QCheckBox::toggled, this,
            &OLSyncKeyImportFileViewController::toggleShowPassword);
    connect(m_ui->submitButton, &QAbstractButton::clicked, this, &OLSyncKeyImportFileViewController::importSyncKeyFile);
    connect(m_ui->closeButton, &QAbstractButton::clicked, this, &OLSyncKeyImportFileViewController::closeWindow);
    setFocusProxy(m_ui->passwordField);
    validatePasswordField();
}

OLSyncKeyImportFileViewController::~OLSyncKeyImportFileViewController() {
    m_ui->passwordField->clear();
    m_ui->plaintextField->clear();
}

// m_showPassword decides which of the two line edits holds the password; the other is kept empty,
// so the text should be read only through this method.
QLineEdit* OLSyncKeyImportFileViewController::activePasswordField() const {
    return m_showPassword ? m_ui->plaintextField : m_ui->passwordField;
}

void OLSyncKeyImportFileViewController::viewDidAppear() {
    activePasswordField()->setFocus(Qt::OtherFocusReason);
}

void OLSyncKeyImportFileViewController::validatePasswordField() {
    m_ui->submitButton->setEnabled(!activePasswordField()->text().isEmpty());
}

void OLSyncKeyImportFileViewController::toggleShowPassword() {
    // The order matters: activePasswordField() follows m_showPassword, so the text is taken from
    // the old field before the flag changes and set on the other one after it. With "abc" typed,
    // clear() disables the submit button and setText("abc") enables it again through textChanged.
    const QString text = activePasswordField()->text();
    activePasswordField()->clear();
    m_showPassword = m_ui->showPasswordCheckbox->isChecked();
    activePasswordField()->setText(text);
    m_ui->plaintextField->setVisible(m_showPassword);
    m_ui->passwordField->setVisible(!m_showPassword);
    setFocusProxy(activePasswordField());
    activePasswordField()->setFocus(Qt::OtherFocusReason);
}

void OLSyncKeyImportFileViewController::importSyncKeyFile() {
    m_ui->errorLabel->hide();
    m_ui->progressBar->setRange(0, 0);
    m_ui->progressBar->show();
    m_ui->statusField->setText(tr("Decrypting the Sync Key…"));
    m_ui->statusField->show();
    m_ui->submitButton->setEnabled(false);
    // Copied before the task starts, so that it need not read them from widgets on another thread.
    // toLocalFile() gives an empty path for a URL that is not a local file.
    const QString password = activePasswordField()->text();
    const QString path = m_importFileURL.toLocalFile();
    QPointer<OLSyncKeyImportFileViewController> self(this);
    QThreadPool::globalInstance()->start(
        [self, password, path] {
            QString payload;
            Error error;
            MVSessionSyncKeyCryptInfo info;
            // Decryption runs only if the file could be read. A read failure keeps the error from
            // readPayload; after a decrypt attempt the error comes from info instead.
            bool ok = MVSyncKeyFile::readPayload(path, &payload, &error);
            if (ok) {
                info = MVSessionSyncKeyCryptInfo::inputInfoFromURLString(payload);
                info.setKey(SecureBytes::fromString(password));
                ok = info.decrypt();
                error = info.error();
            }
            const KFSyncKeyScanResult result(info);
            // Queued, so the lambda runs on the page's own thread, where widgets may be touched.
            // The page may be gone by then, hence the check of self.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ok, error, result] {
                    if (!self)
                        return;
                    if (ok)
                        self->storeScanResult(result);
                    else
                        self->completedAttemptingToSetSyncKey(false, error);
                },
                Qt::QueuedConnection);
        },
        QThread::HighPriority);
}

// Tries to store the key and picks the ending by error code. The Overwrite choice calls it again
// with the same result, so the file is not decrypted twice.
void OLSyncKeyImportFileViewController::storeScanResult(const KFSyncKeyScanResult& result) {
    bool stored = false;
    Error error;
    // The lambda writes to locals by reference and they are read right after the call, so the
    // helper has to call it before returning.
    OLOnBoardThisDeviceNavigationContentViewController::syncKeyHelper().setSyncKeyUsingScanResult(
        result, [&](bool ok, const Error& e) {
            stored = ok;
            error = e;
        });
    if (stored) {
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
        completedAttemptingToSetSyncKey(true, Error());
        return;
    }
    // A failed cloud login still ends as a success, with the error text shown beside the success
    // message.
    if (error.code() == MVSessionSyncKeyHelper::CloudLoginFailed) {
        completedAttemptingToSetSyncKey(true, error);
        return;
    }
    if (error.code() != MVSessionSyncKeyHelper::DifferentSyncKeyStored) {
        completedAttemptingToSetSyncKey(false, error);
        return;
    }
    // Only the different-key case gets here. Cancel passes an empty Error, which is shown as
    // cancelled rather than failed; Overwrite deletes the held key first and stores the new one
    // only if that worked.
    QPointer<OLSyncKeyImportFileViewController> self(this);
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel, [self] {
        if (self)
            self->completedAttemptingToSetSyncKey(false, Error());
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Overwrite"), MVAlertAction::Destructive, [self, result] {
        if (!self)
            return;
        Error deletion;
        if (OLOnBoardThisDeviceNavigationContentViewController::syncKeyHelper().deleteSyncKey(&deletion))
            self->storeScanResult(result);
        else
            self->completedAttemptingToSetSyncKey(false, deletion);
    }));
    alert.presentAlert(window());
}

void OLSyncKeyImportFileViewController::completedAttemptingToSetSyncKey(bool success, const Error& error) {
    m_ui->progressBar->setRange(0, 1);
    m_ui->progressBar->setValue(1);
    validatePasswordField();
    if (success) {
        m_ui->statusField->setText(tr("Sync Key successfully imported!"));
        m_ui->statusField->show();
        if (error) {
            m_ui->errorLabel->setText(error.localizedDescription());
            m_ui->errorLabel->show();
        }
        // Emptying the field in use triggers validatePasswordField, which turns the submit button
        // off again after the call above had enabled it.
        m_ui->passwordField->clear();
        m_ui->plaintextField->clear();
        m_ui->decryptInputStackView->hide();
        m_ui->checkMarkStackView->show();
        setFocusProxy(m_ui->closeButton);
        m_ui->closeButton->setFocus(Qt::OtherFocusReason);
        OLSyncKeyCheckMark::animate(m_ui->checkMarkView);
    } else if (error) {
        m_ui->errorLabel->setText(tr("Error importing Sync Key file: %1").arg(error.localizedDescription()));
        m_ui->errorLabel->show();
        m_ui->statusField->hide();
        activePasswordField()->setFocus(Qt::OtherFocusReason);
        activePasswordField()->selectAll();
    } else {
        m_ui->statusField->setText(tr("Sync Key file import cancelled."));
        m_ui->statusField->show();
    }
    emit importFinished(success);
}

// window() returns the page itself when it is not inside another window, and then nothing is
// closed.
void OLSyncKeyImportFileViewController::closeWindow() {
    if (QWidget* w = window(); w && w != this)
        w->close();
}
