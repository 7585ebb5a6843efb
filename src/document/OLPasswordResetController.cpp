/*
 * Changes the master password from a sheet. The typed old password is compared with the manager's
 * cached one and the new one is checked on the main thread; once the running session has ended, a
 * pool thread lets the delegate detach the session and rekeys the database. The result returns to
 * the main thread, where the Touch ID keychain item is updated if enabled, the delegate is told
 * and the sheet closes. m_rekeyUnderway covers the time from the start of that work to its end and
 * blocks cancelling. The manager must be set before submitting, or every old password is refused.
 */
#include "document/OLPasswordResetController.h"

#include "platform/foundation/Logging.h"
#include "platform/MVBioAuth.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/foundation/MainThread.h"
#include "document/OLPasswordResetControllerDelegate.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"

#include "ui_OLPasswordResetController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>

#include <memory>

OLPasswordResetController::OLPasswordResetController(QObject* parent)
    : OLSheetController(QStringLiteral("PasswordReset"), parent) {
    // Asked for already here because the owner calls resetFields before it begins the sheet, and
    // the field pointers that buildContent sets must exist by then.
    window();
    m_rekeyUnderway = false;
}

OLPasswordResetController::~OLPasswordResetController() = default;

void OLPasswordResetController::buildContent(QDialog* sheet) {
    // The struct is a local that only carries pointers; the widgets belong to the sheet, so the
    // members stay valid after it is gone.
    Ui::OLPasswordResetController ui;
    ui.setupUi(addContentWidget(sheet));
    sheet->setWindowTitle(tr("Change Master Password"));
    m_oldPasswordField = ui.oldPasswordField;
    m_changePasswordField = ui.changePasswordField;
    m_verifyPasswordField = ui.verifyPasswordField;
    m_authenticationErrorLabel = ui.authenticationErrorLabel;
    m_blankErrorLabel = ui.blankErrorLabel;
    m_confirmationErrorLabel = ui.confirmationErrorLabel;
    m_lengthErrorLabel = ui.lengthErrorLabel;
    // The errors show while they apply, the progress while the password changes.
    for (QLabel* label : {m_authenticationErrorLabel, m_blankErrorLabel, m_confirmationErrorLabel, m_lengthErrorLabel})
        label->hide();
    m_progressIndicator = ui.progressIndicator;
    m_progressIndicator->hide();

    // Laid out in the platform's order.
    QDialogButtonBox* buttons = ui.buttons;
    m_cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_submitButton = buttons->addButton(tr("Change Password"), QDialogButtonBox::AcceptRole);
    m_submitButton->setDefault(true);

    // The buttons act themselves: the dialog must not close on its own.
    connect(m_submitButton, &QPushButton::clicked, this, &OLPasswordResetController::changePassword);
    connect(m_cancelButton, &QPushButton::clicked, this, &OLPasswordResetController::cancel);
    // textEdited fires for typing only, not for clear() or setText(). Otherwise refuseNewPassword,
    // which clears this field, would count as an edit.
    connect(m_changePasswordField, &QLineEdit::textEdited, this, [this] {
        m_blankErrorLabel->hide();
        m_lengthErrorLabel->hide();
    });
    connect(m_oldPasswordField, &QLineEdit::editingFinished, m_authenticationErrorLabel, &QLabel::hide);
    connect(m_verifyPasswordField, &QLineEdit::editingFinished, m_confirmationErrorLabel, &QLabel::hide);
}

void OLPasswordResetController::resetFields() {
    m_oldPasswordField->clear();
    m_changePasswordField->clear();
    m_verifyPasswordField->clear();
    // During a rekey the progress must stay visible and the buttons disabled, so only the texts
    // are cleared.
    if (m_rekeyUnderway)
        return;
    // A showing starts afresh, also after a lock dropped a change that waited for a session.
    for (QLabel* label : {m_authenticationErrorLabel, m_blankErrorLabel, m_confirmationErrorLabel, m_lengthErrorLabel})
        label->hide();
    m_progressIndicator->hide();
    setButtonsEnabled(true);
}

void OLPasswordResetController::cancel() {
    // A rekey can't be called off midway; the sheet stays until its result arrives.
    if (m_rekeyUnderway)
        return;
    resetFields();
    m_oldPasswordField->setFocus(Qt::OtherFocusReason);
    endSheet(1);
}

// Fills the new password only. It must still be repeated in the verify field, or changePassword
// refuses it as a mismatch.
void OLPasswordResetController::acceptSuggestion(const QString& suggestion) {
    if (!suggestion.isEmpty())
        m_changePasswordField->setText(suggestion);
}

void OLPasswordResetController::setButtonsEnabled(bool enabled) {
    m_submitButton->setEnabled(enabled);
    m_cancelButton->setEnabled(enabled);
}

bool OLPasswordResetController::meetsPasswordRequirements(const QString& password) const {
    return !password.isEmpty() && SealbaseManager::passwordIsValid(password);
}

// Common way out for a new password that is turned down. The old password stays in its field,
// having already matched. The label is shown last because moving the focus can end editing in the
// verify field, which hides the confirmation error.
void OLPasswordResetController::refuseNewPassword(QLabel* label) {
    m_changePasswordField->clear();
    m_verifyPasswordField->clear();
    m_changePasswordField->setFocus(Qt::OtherFocusReason);
    label->show();
    setButtonsEnabled(true);
}

void OLPasswordResetController::changePassword() {
    // Disabled at once so that a second click can't start a second change; each refusal below
    // enables them again.
    setButtonsEnabled(false);
    QString typed = m_oldPasswordField->text();
    const SecureBytes current = SecureBytes::fromString(typed);
    wipeString(typed);
    const SecureBytes cached = m_sealbaseManager ? m_sealbaseManager->cachedPassword() : SecureBytes();
    // Without a manager or a cached password the cached value is empty, and the test for that
    // keeps an empty input from matching it.
    const bool authenticated = !cached.isEmpty() && current.equals(cached);
    if (!authenticated) {
        // Must come before the label is shown, since it hides all four error labels.
        resetFields();
        m_authenticationErrorLabel->show();
        setButtonsEnabled(true);
        return;
    }
    const QString newPassword = m_changePasswordField->text();
    // The first failing check decides the label: three spaces trim to nothing and count as blank,
    // while \"abc\" against \"abd\" is a mismatch. Trimming serves this test only; the password
    // keeps its outer spaces.
    if (newPassword.trimmed().isEmpty())
        return refuseNewPassword(m_blankErrorLabel);
    if (newPassword != m_verifyPasswordField->text())
        return refuseNewPassword(m_confirmationErrorLabel);
    if (!meetsPasswordRequirements(newPassword))
        return refuseNewPassword(m_lengthErrorLabel);

    QPointer<OLPasswordResetController> self(this);
    // The buttons stay disabled through the wait. If this controller is destroyed meanwhile, the
    // posted block does nothing.
    MVSessionWaiter::waitWithWindow(
        window(), tr("Change Password"),
        [self] {
            MainThread::post([self] {
                if (self)
                    self->startChange();
            });
        },
        m_session);
}

void OLPasswordResetController::startChange() {
    // Locked meanwhile: there is nothing to rekey.
    if (!m_sealbaseManager || !m_sealbaseManager->isOpen()) {
        setButtonsEnabled(true);
        return;
    }
    m_progressIndicator->show();
    // Set before the worker starts, so cancel and resetFields already respect the rekey.
    m_rekeyUnderway = true;
    QString newPassword = m_changePasswordField->text();
    QPointer<OLPasswordResetController> self(this);
    // Read here, on the main thread: the worker only passes them on.
    OLPasswordResetController* controller = this;
    OLPasswordResetControllerDelegate* delegate = m_delegate;
    SealbaseManager* manager = m_sealbaseManager;
    QThreadPool::globalInstance()->start([self, controller, delegate, manager, newPassword]() mutable {
        // Returns only when the session has let go of the database, so the rekey must come after
        // it.
        if (delegate)
            delegate->passwordResetControllerWillResetPassword(controller);
        const bool rekeyed = manager && manager->rekeyDatabaseWithPassword(newPassword);
        // The shared session follows only a successful rekey, so it never moves to a password the
        // database didn't take.
        if (rekeyed)
            MVSessionManager::rekeyForSharedSession(newPassword);
        MainThread::post([self, rekeyed, newPassword]() mutable {
            if (self)
                self->rekeyDidFinish(rekeyed, newPassword);
            wipeString(newPassword);
        });
        wipeString(newPassword);
    });
}

void OLPasswordResetController::rekeyDidFinish(bool success, QString newPassword) {
    if (!success) {
        // The manager has told the document, which reports the failure; the database and
        // the keyring item keep the old password.
        qCWarning(lcDocument) << "The master password was not changed";
        m_progressIndicator->hide();
        m_changePasswordField->clear();
        m_verifyPasswordField->clear();
        // The session was ended for the rekey and has to be started again although the password
        // stayed the same. The sheet remains open for another try.
        if (m_delegate)
            m_delegate->passwordResetControllerDidResetPassword(this);
        setButtonsEnabled(true);
        // Cleared before the signal, so a receiver that asks finds no rekey underway.
        m_rekeyUnderway = false;
        emit passwordChangeFinished(false);
        return;
    }
    // With Touch ID off the keychain step is skipped and the change is completed directly.
    if (!UserDefaults::standard().boolForKey(OLTouchIDEnabledKey))
        return continueAfterKeychain();

    Error error;
    std::shared_ptr<MVKeychainItem> item = MVKeychainItem::create(
        OLTouchIDKeychainAccountName, tr("Change Keyloft password stored in the Secure Enclave"), &error);
    // Over the main window: the sheet ends while the alert is up.
    QPointer<QWidget> owner(window()->parentWidget() ? window()->parentWidget() : window());
    const auto showError = [owner](const Error& failure) {
        MVMacAlertController alert(failure.localizedDescription(), failure.failureReason(),
                                   MVMacAlertController::Warning);
        alert.presentAlert(owner);
    };
    // The database already has the new password, so a keychain failure is shown but doesn't stop
    // the change from being completed.
    if (!item) {
        showError(error);
        return continueAfterKeychain();
    }
    QPointer<OLPasswordResetController> self(this);
    // The callback holds the item itself, which keeps it alive until the status arrives. A
    // cancelled prompt is passed over silently, other failures raise the alert, and all of them go
    // on to finish the change.
    item->updatePassword(SecureBytes::fromString(newPassword), [self, item, showError](int status) {
        if (!self)
            return;
        if (status != MVBioAuthStatusSuccess && status != MVBioAuthStatusUserCancelled)
            showError(MVKeychainItem::errorMessageForStatus(status));
        self->continueAfterKeychain();
    });
}

void OLPasswordResetController::continueAfterKeychain() {
    if (m_delegate)
        m_delegate->passwordResetControllerDidResetPassword(this);
    // Runs while m_rekeyUnderway is still true, so resetFields inside it stops after clearing the
    // texts. That is why finishedPasswordReset hides the progress and enables the buttons itself.
    finishedPasswordReset();
    m_rekeyUnderway = false;
    emit passwordChangeFinished(true);
}

void OLPasswordResetController::finishedPasswordReset() {
    m_progressIndicator->hide();
    resetFields();
    m_oldPasswordField->setFocus(Qt::OtherFocusReason);
    setButtonsEnabled(true);
    endSheet(1);
}
