/*
 * Collects the details for a new account, registers it and signs in with the same credentials.
 * createAccount validates the form, keeps the user in m_cloudUser and sends the registration; on
 * success the tab controller is told of the account and signInAfterRegistration requests an access
 * token. A stand-alone device without a sync key also gets one at that point. Both completions
 * post to the main thread before touching widgets, and use QPointers because the pane may be gone
 * by then. The pane stays busy from submit until the last step ends.
 */
#include "sync/account/KFCreateAccountViewController.h"

#include "sync/account/KFAccountPaneSupport.h"
#include "sync/account/KFAccountTabViewController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/passwords/MVPasswordGenerator.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/foundation/MainThread.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "controls/OLInsetSecureTextField.h"
#include "controls/OLMaskToggleView.h"
#include "platform/foundation/SecureBytes.h"
#include "ui_KFCreateAccountViewController.h"

KFCreateAccountViewController::KFCreateAccountViewController(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::KFCreateAccountViewController>()) {
    m_ui->setupUi(this);
    // The mask view reports Return in its password fields through this delegate, which is why they
    // are absent from the returnPressed connections below.
    m_ui->maskToggleView->setDelegate(this);
    m_ui->maskToggleView->setPlaceholderString(tr("Password"));
    // viewDidLoad
    m_ui->errorLabel->hide();
    m_ui->spinner->hide();
    m_passwordGenerator =
        std::make_unique<MVPasswordGenerator>(MVPasswordGeneratorTypeRandom, MVPasswordSuggestionDefaultLengthRandom);
    // The button's state is decided once, here, while the click handler asks for the URL again and
    // checks it, since the server configuration may differ by then.
    m_ui->termsOfServiceButton->setEnabled(termsOfServiceURL().isValid());

    // The cast gives the list a single element type, as the secure field is a subclass of
    // QLineEdit. textEdited fires for the user's typing but not for setText, so filling a field
    // from code does not hide an error message.
    for (QLineEdit* field : {m_ui->emailField, m_ui->firstNameField, m_ui->lastNameField,
                             static_cast<QLineEdit*>(m_ui->maskToggleView->securePasswordField()),
                             m_ui->maskToggleView->plaintextPasswordField()}) {
        connect(field, &QLineEdit::textEdited, m_ui->errorLabel, &QWidget::hide);
    }
    for (QLineEdit* field : {m_ui->emailField, m_ui->firstNameField, m_ui->lastNameField})
        connect(field, &QLineEdit::returnPressed, this, &KFCreateAccountViewController::createAccount);
    connect(m_ui->generatorCheckboxButton, &QCheckBox::toggled, this,
            &KFCreateAccountViewController::generatorCheckboxToggled);
    connect(m_ui->submitButton, &QPushButton::clicked, this, &KFCreateAccountViewController::createAccount);
    connect(m_ui->termsOfServiceButton, &QPushButton::clicked, this, [] {
        const QUrl url = termsOfServiceURL();
        if (url.isValid())
            MVBundledURLHandler::sharedHandler().openURL(url);
    });
    connect(m_ui->signInInsteadButton, &QPushButton::clicked, this, [this] {
        if (m_tabViewController)
            m_tabViewController->showSignIn();
    });
    connect(m_ui->skipButton, &QPushButton::clicked, this, [this] {
        if (m_tabViewController)
            m_tabViewController->skipButtonPressed();
    });
}

KFCreateAccountViewController::~KFCreateAccountViewController() {
    // The mask view is a child widget, destroyed by the QWidget base after this class's own part
    // is gone. Clearing the delegate keeps it from calling back into a half-destroyed object.
    m_ui->maskToggleView->setDelegate(nullptr);
    // m_cloudUser holds the password from the last valid submit, so it is wiped when the pane
    // goes.
    if (m_cloudUser)
        wipeString(m_cloudUser->password);
}

QPushButton* KFCreateAccountViewController::skipButton() const {
    return m_ui->skipButton;
}
QLineEdit* KFCreateAccountViewController::emailField() const {
    return m_ui->emailField;
}
QLineEdit* KFCreateAccountViewController::firstNameField() const {
    return m_ui->firstNameField;
}
QLineEdit* KFCreateAccountViewController::lastNameField() const {
    return m_ui->lastNameField;
}
OLMaskToggleView* KFCreateAccountViewController::maskToggleView() const {
    return m_ui->maskToggleView;
}
QCheckBox* KFCreateAccountViewController::generatorCheckboxButton() const {
    return m_ui->generatorCheckboxButton;
}
QCheckBox* KFCreateAccountViewController::tosCheckboxButton() const {
    return m_ui->tosCheckboxButton;
}
QPushButton* KFCreateAccountViewController::termsOfServiceButton() const {
    return m_ui->termsOfServiceButton;
}
QPushButton* KFCreateAccountViewController::signInInsteadButton() const {
    return m_ui->signInInsteadButton;
}
QPushButton* KFCreateAccountViewController::submitButton() const {
    return m_ui->submitButton;
}
QLabel* KFCreateAccountViewController::errorLabel() const {
    return m_ui->errorLabel;
}
QProgressBar* KFCreateAccountViewController::spinner() const {
    return m_ui->spinner;
}

QUrl KFCreateAccountViewController::termsOfServiceURL() {
    return KeyloftSyncState::sharedState().serverConfiguration().pageURL(QStringLiteral("/tos.html"));
}

// Both fields get the same text, so the password is the same whichever of them is active.
void KFCreateAccountViewController::setPassword(const QString& password) {
    OLMaskToggleView* view = m_ui->maskToggleView;
    view->securePasswordField()->setText(password);
    view->plaintextPasswordField()->setText(password);
}

void KFCreateAccountViewController::viewWillAppear() {
    m_ui->skipButton->setVisible(m_showsSetupNavigationControls);
    // Without a stored user the address field keeps what it had.
    if (m_cloudUser)
        m_ui->emailField->setText(m_cloudUser->email);
    setPassword(m_passwordGenerator->generate());
}

void KFCreateAccountViewController::viewDidAppear() {
    // An address that is already filled in sends the focus on to the first name.
    QLineEdit* field = m_ui->emailField->text().isEmpty() ? m_ui->emailField : m_ui->firstNameField;
    field->setFocus(Qt::OtherFocusReason);
}

void KFCreateAccountViewController::generatorCheckboxToggled(bool on) {
    m_ui->errorLabel->hide();
    if (on) {
        setPassword(m_passwordGenerator->generate());
        QLineEdit* field = m_ui->maskToggleView->activeTextField();
        field->setCursorPosition(int(field->text().size()));
    } else {
        // Switching the generator off clears the password in both fields, so the user starts from
        // an empty one.
        setPassword(QString());
        m_ui->maskToggleView->activeTextField()->setFocus(Qt::OtherFocusReason);
    }
}

// The checks run in order and the first failure wins: "a@b" with no names entered reports only the
// invalid address. A valid form writes an empty string to message, and message may be null.
bool KFCreateAccountViewController::isFormValid(QString* message) const {
    const QString email = KFAccountPanes::normalizedEmail(m_ui->emailField->text());
    QString failure;
    if (email.isEmpty())
        failure = tr("Email address is required");
    else if (!KFAccountPanes::validateEmailAddress(email))
        failure = tr("Invalid email address");
    else if (m_ui->maskToggleView->activeTextField()->text().isEmpty())
        failure = tr("Password is required");
    else if (m_ui->firstNameField->text().isEmpty())
        failure = tr("First name is required");
    else if (m_ui->lastNameField->text().isEmpty())
        failure = tr("Last name is required");
    else if (!m_ui->tosCheckboxButton->isChecked())
        failure = tr("Agreement to the Terms of Service is required");
    if (message)
        *message = failure;
    return failure.isEmpty();
}

// The spinner is also the busy flag that createAccount tests, so its visibility and the button's
// state must change together.
void KFCreateAccountViewController::setBusy(bool busy) {
    m_ui->spinner->setVisible(busy);
    m_ui->submitButton->setEnabled(!busy);
}

void KFCreateAccountViewController::createAccount() {
    // Return in a text field reaches this slot even while the submit button is disabled; the
    // visible spinner stops a second registration.
    if (m_ui->spinner->isVisible())
        return;
    m_ui->errorLabel->hide();
    QString message;
    if (!isFormValid(&message)) {
        m_ui->errorLabel->setText(message);
        m_ui->errorLabel->show();
        return;
    }
    // The user is kept in a member because the later sign-in reads the address and password from
    // it, not from fields the user may have edited meanwhile. A retry after a failure builds it
    // afresh. The address is normalised just as in isFormValid, so the text sent is the text that
    // was checked.
    m_cloudUser = MVKeyloftCloudUser::userWithEmail(KFAccountPanes::normalizedEmail(m_ui->emailField->text()),
                                                    m_ui->maskToggleView->activeTextField()->text(),
                                                    m_ui->firstNameField->text(), m_ui->lastNameField->text(),
                                                    KeyloftSyncState::sharedState().serverConfiguration().hostname());
    setBusy(true);
    QPointer<KFCreateAccountViewController> self(this);
    MVSession::sharedSession().sessionClient().createUserAccountForKeyloftCloudUser(
        *m_cloudUser, [self](const MVSessionClientResult& result) {
            // Widgets may be used only on the main thread, so the whole reaction is posted there,
            // and self is tested there, just before use. The result is captured by value because
            // it must outlive the callback.
            MainThread::post([self, result] {
                if (!self)
                    return;
                if (!result.success) {
                    self->setBusy(false);
                    qCWarning(lcSync).noquote() << QStringLiteral("Attempt to register for Keyloft Cloud failed: %1")
                                                       .arg(result.error.toString());
                    self->m_ui->errorLabel->setText(result.error.localizedDescription());
                    self->m_ui->errorLabel->show();
                    return;
                }
                // The account now exists on the server, so its details are handed over before the
                // sign-in, which can still fail. The pane stays busy, as the sign-in is part of
                // the same operation.
                if (self->m_tabViewController)
                    self->m_tabViewController->cloudAccountCreated(*self->m_cloudUser);
                self->signInAfterRegistration();
            });
        });
}

// Requires m_cloudUser to be set, as createAccount does before registering. The presentation mode
// is read up front, so the completion need not call the tab controller before it is back on the
// main thread.
void KFCreateAccountViewController::signInAfterRegistration() {
    const bool independent = m_tabViewController && m_tabViewController->presentedIndependently();
    QPointer<KFCreateAccountViewController> self(this);
    // The tab controller has its own guarded pointer, so it can be updated even if this pane has
    // been destroyed.
    QPointer<KFAccountTabViewController> tabs(m_tabViewController);
    MVSession::sharedSession().sessionClient().getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(
        KFSignInCredentials::withUsernamePassword(m_cloudUser->email, m_cloudUser->password),
        [self, tabs, independent](MVSessionClientResult result) {
            // A stand-alone device that has no sync key yet gets a new one with its account.
            bool willGenerateNewSyncKey = false;
            // The two flags differ when storing fails: willGenerateNewSyncKey is then true and
            // keyStored false. If the device already has a key, or the panes run inside the
            // first-run set-up, both stay false and no key is made.
            bool keyStored = false;
            if (result.success && independent && !KeyloftSyncState::sharedState().syncConfiguration().hasSyncKey()) {
                willGenerateNewSyncKey = true;
                Error error;
                keyStored = MVSessionSyncKeyHelper().setSyncKey(MVSessionSyncKeyHelper::generateSyncKey(), &error);
                if (!keyStored) {
                    result.setSuccess(false);
                    result.setError(error);
                }
            }
            MainThread::post([self, tabs, result, willGenerateNewSyncKey, keyStored] {
                // These steps come before the check of self because the key is already stored: the
                // configuration and the reminder must reflect that even when the pane is gone.
                if (keyStored) {
                    KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
                    OLBackupSyncKeyReminder::setupReminder();
                }
                // createAccountComplete reads this flag further down to choose the success text,
                // so it has to be set first.
                if (tabs && willGenerateNewSyncKey)
                    tabs->setAccountSetupWillGenerateNewSyncKey(true);
                if (!self)
                    return;
                self->setBusy(false);
                if (result.success || willGenerateNewSyncKey) {
                    // The account is signed in; a key that could not be stored leaves the
                    // device without a backup reminder, and the set-up still ends here.
                    self->m_ui->errorLabel->hide();
                    // The sync service is switched only on this path; a failed token request
                    // leaves the selection as it was.
                    KFAccountPanes::selectKeyloftCloudSyncService();
                    if (tabs)
                        tabs->createAccountComplete();
                    return;
                }
                qCWarning(lcSync).noquote()
                    << QStringLiteral("Attempt to login to Keyloft Cloud after regisration failed: %1")
                           .arg(result.error.toString());
                // Reached when the token request failed, with both flags false. The account is
                // already registered, so the message concerns the sign-in alone, and the pane
                // stays on show with its fields intact.
                self->m_ui->errorLabel->setText(KFAccountPanes::signInFailureMessage(result.error));
                self->m_ui->errorLabel->show();
            });
        });
}

void KFCreateAccountViewController::maskViewReturnKeyPressed(QObject* sender) {
    (void)sender;
    // Return in a password field submits the form as it does in the other fields, with the same
    // busy check and validation.
    createAccount();
}
