/*
 * Tests a password against the database file and ends the sheet when it fits. Typed text and a
 * biometrically released password both go through submit(), which tests on a pool thread and
 * reports to testFinished() on the main thread. m_testing allows one test at a time. A wrong
 * password leaves the sheet open for another try, and a failed or cancelled biometric prompt falls
 * back to the password field.
 */
#include "document/OLAuthorizationChallengeViewController.h"

#include "ui_AuthorizationChallenge.h"

#include "platform/foundation/Logging.h"
#include "platform/MVBioAuth.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "controls/OLInsetSecureTextField.h"
#include "controls/OLMaskToggleView.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"

#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace {
// Opens the file on a short-lived connection of its own; the shared connection is not used.
bool passwordOpensDatabase(const QString& path, const SecureBytes& password) {
    // Local to the calling thread and closed on success and failure alike, so the probe's
    // connection does not outlast the test.
    SealbaseManager probe(path);
    const bool opened = probe.openKeyloftDatabaseWithPassword(password.toString());
    probe.reallyCloseDatabase();
    return opened;
}
} // namespace

OLAuthorizationChallengeViewController::OLAuthorizationChallengeViewController(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AuthorizationChallenge>()) {
    m_ui->setupUi(this);
    m_ui->errorLabel->hide();
    m_ui->spinner->hide();
    m_ui->maskToggleView->setDelegate(this);
    connect(m_ui->submitButton, &QPushButton::clicked, this, &OLAuthorizationChallengeViewController::submitPassword);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &OLAuthorizationChallengeViewController::cancelAuth);
}

OLAuthorizationChallengeViewController::~OLAuthorizationChallengeViewController() {
    // A lookup may still be waiting for the user when the sheet goes away.
    if (m_keychainItem)
        m_keychainItem->cancel();
    // The toggle view is a child and is destroyed later, in the QWidget destructor, so until then
    // it must not call back into this half-destroyed object.
    m_ui->maskToggleView->setDelegate(nullptr);
}

QLabel* OLAuthorizationChallengeViewController::textPrompt() const {
    return m_ui->textPrompt;
}
OLMaskToggleView* OLAuthorizationChallengeViewController::maskToggleView() const {
    return m_ui->maskToggleView;
}
QProgressBar* OLAuthorizationChallengeViewController::spinner() const {
    return m_ui->spinner;
}
QLabel* OLAuthorizationChallengeViewController::errorLabel() const {
    return m_ui->errorLabel;
}
QPushButton* OLAuthorizationChallengeViewController::submitButton() const {
    return m_ui->submitButton;
}
QPushButton* OLAuthorizationChallengeViewController::cancelButton() const {
    return m_ui->cancelButton;
}

void OLAuthorizationChallengeViewController::viewDidAppear() {
    if (QWidget* sheet = window()) {
        sheet->raise();
        sheet->activateWindow();
    }
    // Both the user's setting and biometrics available at this moment are needed; otherwise the
    // password is typed.
    if (UserDefaults::standard().boolForKey(OLTouchIDEnabledKey) && MVBiometryStatus().isBiometricAuthAvailable())
        startBiometricPrompt();
    else
        focusPasswordField();
}

void OLAuthorizationChallengeViewController::startBiometricPrompt() {
    Error error;
    // Kept in a member because the lookup answers later and the destructor must be able to cancel
    // it.
    m_keychainItem =
        MVKeychainItem::create(OLTouchIDKeychainAccountName, tr("Authenticate to access this feature"), &error);
    if (!m_keychainItem) {
        showError(error);
        focusPasswordField();
        return;
    }
    QPointer<OLAuthorizationChallengeViewController> self(this);
    m_keychainItem->lookupPassword([self](int status, SecureBytes password) {
        if (!self)
            return;
        if (status == MVBioAuthStatusSuccess) {
            QString text = password.toString();
            // Cleared as soon as the text is taken out; submit() wipes the text in turn.
            password.clear();
            self->submit(std::move(text));
        } else if (status == MVBioAuthStatusUserCancelled) {
            // Cancelling is the user's own choice, so no alert is shown, unlike for other
            // failures.
            self->focusPasswordField();
        } else {
            self->showError(MVKeychainItem::errorMessageForStatus(status));
            self->focusPasswordField();
        }
    });
}

void OLAuthorizationChallengeViewController::showError(const Error& error) {
    MVMacAlertController alert(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert(window());
}

void OLAuthorizationChallengeViewController::focusPasswordField() {
    // Asked for each time, since the toggle view has a secure and a plain field and the active one
    // can change.
    m_ui->maskToggleView->activeTextField()->setFocus(Qt::OtherFocusReason);
}

void OLAuthorizationChallengeViewController::maskViewReturnKeyPressed(QObject* sender) {
    (void)sender;
    submitPassword();
}

void OLAuthorizationChallengeViewController::submitPassword() {
    submit(m_ui->maskToggleView->activeTextField()->text());
}

void OLAuthorizationChallengeViewController::submit(QString password) {
    // The Return key gets here even while the submit button is disabled, so the flag is what
    // prevents a second test. The text is wiped because no test will use it.
    if (m_testing) {
        wipeString(password);
        return;
    }
    m_testing = true;
    m_ui->spinner->show();
    m_ui->errorLabel->hide();
    m_ui->submitButton->setEnabled(false);

    // Settled before the worker starts, so a later setDatabasePath() does not affect a running
    // test.
    const QString path = m_databasePath.isEmpty() ? SealbaseManager::sharedManager()->databasePath() : m_databasePath;
    // The lambda can be copied on its way into the pool. Sharing one SecureBytes keeps those
    // copies from duplicating the password, and one clear() empties it for all of them.
    auto secret = std::make_shared<SecureBytes>(SecureBytes::fromString(password));
    wipeString(password);
    QPointer<OLAuthorizationChallengeViewController> self(this);
    QThreadPool::globalInstance()->start(
        [self, path, secret] {
            const bool passed = passwordOpensDatabase(path, *secret);
            secret->clear();
            // Posted to qApp, which outlives the sheet, and self is checked only on the main
            // thread, where widgets are deleted. Checking it on the worker would race with the
            // sheet closing.
            QMetaObject::invokeMethod(
                qApp,
                [self, passed] {
                    if (self)
                        self->testFinished(passed);
                },
                Qt::QueuedConnection);
        },
        QThread::HighPriority);
}

void OLAuthorizationChallengeViewController::testFinished(bool passed) {
    // Reset before any signal goes out, so a slot that reacts to the result can submit again.
    m_testing = false;
    m_ui->spinner->hide();
    m_ui->submitButton->setEnabled(true);
    if (passed) {
        // Both fields are emptied before the signal, as handling it ends the sheet.
        m_ui->maskToggleView->securePasswordField()->clear();
        m_ui->maskToggleView->plaintextPasswordField()->clear();
        emit sheetShouldEnd(1);
        return;
    }
    m_ui->errorLabel->show();
    // The rejected text is selected, so typing replaces it.
    m_ui->maskToggleView->activeTextField()->selectAll();
    focusPasswordField();
    emit passwordRejected();
}

// A running test is not stopped; its result is dropped once this widget is deleted.
void OLAuthorizationChallengeViewController::cancelAuth() {
    emit sheetShouldEnd(0);
}
