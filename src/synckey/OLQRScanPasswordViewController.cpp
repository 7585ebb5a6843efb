/*
 * Asks for a master password and uses it to decrypt a captured QR payload. The password is typed
 * into one of two line edits, masked or plain, and m_active says which of them holds the text.
 * Submitting copies password and payload to a thread pool job, and the outcome comes back to the
 * page's own thread as a queued call. There a decrypted key goes to the setter delegate, while a
 * failure shows up beside the field or in an alert. The payload must be set before the password is
 * submitted.
 */
#include "synckey/OLQRScanPasswordViewController.h"

#include "ui_OLQRScanPasswordViewController.h"

#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/OLRescueCodeLandingViewController.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

OLQRScanPasswordViewController::OLQRScanPasswordViewController(QWidget* parent)
    : OLNavigationContentViewController(parent), m_ui(std::make_unique<Ui::OLQRScanPasswordViewController>()) {
    m_ui->setupUi(this);
    // The masked field starts as the active one, matching the hidden plain field below;
    // togglePasswordMasking keeps field and visibility in step from here on.
    m_active = m_ui->passwordTextField;
    m_ui->plaintextPasswordTextField->hide();
    m_ui->passwordSpinner->hide();
    m_ui->passwordErrorLabel->hide();
    connect(m_ui->submitButton, &QAbstractButton::clicked, this, &OLQRScanPasswordViewController::submitPassword);
    connect(m_ui->showPasswordCheckbox, &QCheckBox::toggled, this,
            &OLQRScanPasswordViewController::togglePasswordMasking);
    for (QLineEdit* field : {m_ui->passwordTextField, m_ui->plaintextPasswordTextField})
        connect(field, &QLineEdit::returnPressed, this, &OLQRScanPasswordViewController::submitPassword);
    setFocusProxy(m_ui->passwordTextField);
}

// Empties both fields before the widgets go, whichever of them was in use.
OLQRScanPasswordViewController::~OLQRScanPasswordViewController() {
    m_ui->passwordTextField->clear();
    m_ui->plaintextPasswordTextField->clear();
}

void OLQRScanPasswordViewController::viewDidAppear() {
    m_active->setFocus(Qt::OtherFocusReason);
}

void OLQRScanPasswordViewController::togglePasswordMasking() {
    // Checked shows the password in plain text.
    QLineEdit* next =
        m_ui->showPasswordCheckbox->isChecked() ? m_ui->plaintextPasswordTextField : m_ui->passwordTextField;
    // The text is copied before the old field is cleared, so it is not lost in the switch. If the
    // checkbox already matches the active field, both pointers are the same and clearing is
    // skipped, since it would wipe the password.
    next->setText(m_active->text());
    if (next != m_active)
        m_active->clear();
    m_active->hide();
    next->show();
    m_active = next;
    setFocusProxy(m_active);
    m_active->setFocus(Qt::OtherFocusReason);
    // Puts the cursor behind the last character with nothing selected, so typing continues the
    // password.
    m_active->end(false);
}

void OLQRScanPasswordViewController::submitPassword() {
    if (m_active->text().isEmpty()) {
        m_ui->passwordErrorLabel->setText(tr("Invalid Password"));
        m_ui->passwordErrorLabel->show();
        return;
    }
    m_ui->passwordErrorLabel->hide();
    // Kept so that the progress text can be swapped back for it when the job reports its result.
    const QString instruction = m_ui->passwordInstructionLabel->text();
    m_ui->passwordInstructionLabel->setText(tr("Decrypting the scanned Sync Key"));
    m_ui->passwordSpinner->show();
    m_ui->submitButton->setEnabled(false);
    // Widgets may only be used on the GUI thread, so the job gets copies of the texts and never
    // reads the fields itself.
    const QString password = m_active->text();
    const QString payload = m_captured;
    QPointer<OLQRScanPasswordViewController> self(this);
    // QThreadPool uses the priority for the order of its queue. HighPriority is 4, so this job
    // starts ahead of waiting jobs with the default of 0.
    QThreadPool::globalInstance()->start(
        [self, password, payload, instruction] {
            MVSessionSyncKeyCryptInfo info = MVSessionSyncKeyCryptInfo::inputInfoFromURLString(payload);
            info.setKey(SecureBytes::fromString(password));
            const bool ok = info.decrypt();
            const Error error = info.error();
            const KFSyncKeyScanResult result(info);
            // Queued, so the inner part runs on the page's thread, where its widgets may be
            // changed.
            QMetaObject::invokeMethod(
                self.data(),
                [self, ok, error, result, instruction] {
                    if (!self)
                        return;
                    // The page goes back to its idle state for either outcome, before the result
                    // is looked at.
                    self->m_ui->passwordInstructionLabel->setText(instruction);
                    self->m_ui->passwordSpinner->hide();
                    self->m_ui->submitButton->setEnabled(true);
                    if (ok) {
                        // Without a setter delegate the key is not passed on, yet
                        // decryptionFinished(true) is still emitted.
                        if (self->m_setterDelegate) {
                            KFSyncKeyScanResult withPassword = result;
                            withPassword.setMasterPassword(self->m_active->text());
                            self->m_setterDelegate->setSyncKeyUsingScanResult(withPassword);
                            MVStatisticsMessenger::sharedMessenger().postString(
                                MVStatisticsMessenger::nameForStatisticsAction(112), 3);
                        }
                        emit self->decryptionFinished(true);
                        return;
                    }
                    MVStatisticsMessenger::sharedMessenger().postObject(
                        {{QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(111)},
                         {QStringLiteral("error_code"), error.code()}},
                        3);
                    // A wrong password can be corrected on the spot, so the message stays on the
                    // page and the text is selected for the next keystroke to replace it. Other
                    // errors go to an alert with their reason.
                    if (error.code() == MVSessionSyncKeyCryptInfo::WrongPassword) {
                        self->m_ui->passwordErrorLabel->setText(error.localizedDescription());
                        self->m_ui->passwordErrorLabel->show();
                        self->m_active->setFocus(Qt::OtherFocusReason);
                        self->m_active->selectAll();
                    } else {
                        MVMacAlertController alert(error.localizedDescription(), error.failureReason(),
                                                   MVMacAlertController::Warning);
                        alert.addAction(MVAlertAction::actionWithTitle(tr("Ok"), MVAlertAction::Default));
                        alert.presentAlert(self->window());
                    }
                    emit self->decryptionFinished(false);
                },
                Qt::QueuedConnection);
        },
        QThread::HighPriority);
}
