/*
 * Runs the sign-in form with two ways in, chosen by a tab: an address with a password, or an
 * address alone that gets a link by e-mail. The submit button, Return in an address field and
 * Return in the password view all end in signIn, which validates and then starts one of two
 * session client requests. Both results come back through a callback that moves to the main thread
 * before it touches a widget. The submit button's enabled state is shared by all of these paths
 * and marks whether a request is running.
 */
#include "sync/account/KFSignInViewController.h"

#include "sync/account/KFAccountPaneSupport.h"
#include "sync/account/KFAccountTabViewController.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/MainThread.h"
#include "controls/OLInsetSecureTextField.h"
#include "controls/OLMaskToggleView.h"
#include "ui_KFSignInViewController.h"

#include <QTabBar>

KFSignInViewController::KFSignInViewController(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::KFSignInViewController>()) {
    m_ui->setupUi(this);
    // The toggle view reports Return in its password field through this delegate, so it takes the
    // place of a returnPressed connection; the destructor has to undo it.
    m_ui->maskToggleView->setDelegate(this);
    m_ui->maskToggleView->setPlaceholderString(tr("Password"));
    // viewDidLoad
    m_ui->errorLabel->hide();
    m_ui->signingInLabel->hide();
    m_ui->spinner->hide();
    // The switcher's tabs are a control of their own, reached by Tab before the address.
    QTabBar* switcher = m_ui->signInSwitcherTabView->tabBar();
    switcher->setFocusPolicy(Qt::StrongFocus);
    // setTabOrder only links these two widgets, so the switcher needs the focus policy set above
    // to be a stop in the chain at all.
    QWidget::setTabOrder(switcher, m_ui->emailField);
    connect(m_ui->signInSwitcherTabView, &QTabWidget::currentChanged, this,
            &KFSignInViewController::switcherTabWillChange);
    connect(m_ui->submitButton, &QPushButton::clicked, this, &KFSignInViewController::signIn);
    connect(m_ui->emailField, &QLineEdit::returnPressed, this, &KFSignInViewController::signIn);
    connect(m_ui->magicLinkEmailField, &QLineEdit::returnPressed, this, &KFSignInViewController::signIn);
    // The tab controller is tested when the button is clicked, not when it is connected, so it can
    // be attached after construction.
    connect(m_ui->createAccountButton, &QPushButton::clicked, this, [this] {
        if (m_tabViewController)
            m_tabViewController->showCreateAccount();
    });
    connect(m_ui->skipButton, &QPushButton::clicked, this, [this] {
        if (m_tabViewController)
            m_tabViewController->skipButtonPressed();
    });
}

KFSignInViewController::~KFSignInViewController() {
    // The toggle view is a child widget, destroyed by the QWidget base only after this class's own
    // part is gone. Clearing the delegate first keeps it from calling into a half-destroyed pane.
    m_ui->maskToggleView->setDelegate(nullptr);
}

QPushButton* KFSignInViewController::skipButton() const {
    return m_ui->skipButton;
}
QLineEdit* KFSignInViewController::emailField() const {
    return m_ui->emailField;
}
OLMaskToggleView* KFSignInViewController::maskToggleView() const {
    return m_ui->maskToggleView;
}
QLineEdit* KFSignInViewController::magicLinkEmailField() const {
    return m_ui->magicLinkEmailField;
}
QTabWidget* KFSignInViewController::signInSwitcherTabView() const {
    return m_ui->signInSwitcherTabView;
}
QPushButton* KFSignInViewController::submitButton() const {
    return m_ui->submitButton;
}
QPushButton* KFSignInViewController::createAccountButton() const {
    return m_ui->createAccountButton;
}
QLabel* KFSignInViewController::errorLabel() const {
    return m_ui->errorLabel;
}
QLabel* KFSignInViewController::signingInLabel() const {
    return m_ui->signingInLabel;
}
QProgressBar* KFSignInViewController::spinner() const {
    return m_ui->spinner;
}

QString KFSignInViewController::selectedSwitcherTab() const {
    // Index 1 gives "2"; each other index, including the -1 of a tab widget without pages, falls
    // back to the password tab "1".
    return m_ui->signInSwitcherTabView->currentIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1");
}

// Copies the stored state into the widgets, so setCloudUser and setAuthError have to be called
// before the pane appears to have an effect on it. Without a cloud user, the address already in
// the field stays.
void KFSignInViewController::viewWillAppear() {
    m_ui->skipButton->setVisible(m_showsSetupNavigationControls);
    if (m_cloudUser)
        m_ui->emailField->setText(m_cloudUser->email);
    if (m_authError) {
        m_ui->errorLabel->setText(m_authError.localizedDescription());
        m_ui->errorLabel->show();
    }
}

void KFSignInViewController::viewDidAppear() {
    QLineEdit* field = selectedSwitcherTab() == QLatin1String("1") ? m_ui->emailField : m_ui->magicLinkEmailField;
    field->setFocus(Qt::OtherFocusReason);
}

// Connected to currentChanged, so it runs after the switch, for a click as well as for
// setCurrentIndex in signInWithCredentials. An index other than 0 or 1 leaves the button's text as
// it was.
void KFSignInViewController::switcherTabWillChange(int index) {
    if (index == 0)
        m_ui->submitButton->setText(tr("Sign In"));
    else if (index == 1)
        m_ui->submitButton->setText(tr("Send Email Link"));
}

// Handles only the spinner and the submit button; the two labels are set by the callers, since
// their text differs between requests. Disabling the button also blocks the Return key, through
// the test at the top of signIn.
void KFSignInViewController::setBusy(bool busy) {
    m_ui->spinner->setVisible(busy);
    m_ui->submitButton->setEnabled(!busy);
}

// Checks the selected tab's address and, on the password tab, the password. Only the first failure
// is reported: a malformed address with an empty password gives "Password is required", and the
// address is complained about once a password is there. The message goes into the error label, but
// showing the label is left to signIn.
bool KFSignInViewController::validateTextFields() {
    const bool passwordTab = selectedSwitcherTab() == QLatin1String("1");
    const QString email =
        KFAccountPanes::normalizedEmail((passwordTab ? m_ui->emailField : m_ui->magicLinkEmailField)->text());
    QString message;
    if (email.isEmpty())
        message = tr("Email address is required");
    else if (passwordTab && m_ui->maskToggleView->activeTextField()->text().isEmpty())
        message = tr("Password is required");
    else if (!KFAccountPanes::validateEmailAddress(email))
        message = tr("Invalid email address");
    m_ui->errorLabel->setText(message);
    return message.isEmpty();
}

void KFSignInViewController::signIn() {
    // Return in a text field gets here without going through the button, so a disabled button
    // alone would not stop a second request while one is running.
    if (!m_ui->submitButton->isEnabled())
        return;
    m_ui->errorLabel->hide();
    m_ui->signingInLabel->hide();
    // Disabled here and enabled again only if validation fails. Otherwise it stays disabled until
    // the request's callback calls setBusy(false).
    m_ui->submitButton->setEnabled(false);
    if (!validateTextFields()) {
        m_ui->errorLabel->show();
        m_ui->submitButton->setEnabled(true);
        return;
    }
    if (selectedSwitcherTab() == QLatin1String("1")) {
        signInWithCredentials(
            KFSignInCredentials::withUsernamePassword(KFAccountPanes::normalizedEmail(m_ui->emailField->text()),
                                                      m_ui->maskToggleView->activeTextField()->text()));
        return;
    }
    setBusy(true);
    m_ui->signingInLabel->setText(tr("Sending Email link"));
    m_ui->signingInLabel->show();
    // The request can outlast the pane. The guarded pointer turns null when the pane is destroyed,
    // and it is tested on the main thread, where widgets live and die.
    QPointer<KFSignInViewController> self(this);
    MVSession::sharedSession().sessionClient().sendMagicLinkForEmail(
        KFAccountPanes::normalizedEmail(m_ui->magicLinkEmailField->text()),
        [self](const MVSessionClientResult& result) {
            MainThread::post([self, result] {
                if (!self)
                    return;
                self->setBusy(false);
                if (result.success) {
                    // The label stays visible after success, because the user still has to open
                    // the link from the mail; nothing is signed in yet.
                    self->m_ui->signingInLabel->setText(tr("Link sent, check your Email"));
                    return;
                }
                self->m_ui->signingInLabel->hide();
                const QString reason = result.error.localizedDescription();
                // Both values go in with one arg call, so a "%1" inside the reason is not taken
                // for a placeholder. With no reason the text reads "Failed to send Email
                // link:Unknown Error".
                self->m_ui->errorLabel->setText(QStringLiteral("%1:%2").arg(
                    tr("Failed to send Email link"), reason.isEmpty() ? tr("Unknown Error") : reason));
                self->m_ui->errorLabel->show();
            });
        });
}

// Common end of the password path and of sign-ins started from outside with ready credentials. It
// does not validate the fields or look at the submit button, so a caller other than signIn has to
// make sure no request is running.
void KFSignInViewController::signInWithCredentials(const KFSignInCredentials& credentials) {
    // A token belongs to the e-mail link way in, so that tab is brought forward and progress or an
    // error shows beside the matching fields.
    if (credentials.hasToken())
        m_ui->signInSwitcherTabView->setCurrentIndex(1);
    m_ui->errorLabel->hide();
    m_ui->signingInLabel->setText(tr("Signing in..."));
    m_ui->signingInLabel->show();
    setBusy(true);
    QPointer<KFSignInViewController> self(this);
    MVSession::sharedSession().sessionClient().getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(
        credentials, [self](const MVSessionClientResult& result) {
            // Logged before the hop to the main thread, so a failure leaves a trace even if the
            // pane has gone by then.
            if (!result.success)
                qCWarning(lcSync).noquote()
                    << QStringLiteral("Attempt to login to Keyloft Cloud from account window failed: %1")
                           .arg(result.error.toString());
            MainThread::post([self, result] {
                // Done before the test of self: the account is signed in whether or not the pane
                // still exists, so the sync service is selected even if the window was closed
                // meanwhile.
                if (result.success)
                    KFAccountPanes::selectKeyloftCloudSyncService();
                if (!self)
                    return;
                self->setBusy(false);
                self->m_ui->signingInLabel->hide();
                if (result.success) {
                    self->m_ui->errorLabel->hide();
                    // Both password fields are emptied, not just the active one, so that no typed
                    // password stays behind in the hidden one.
                    self->m_ui->maskToggleView->securePasswordField()->clear();
                    self->m_ui->maskToggleView->plaintextPasswordField()->clear();
                    self->m_ui->emailField->clear();
                    if (self->m_tabViewController)
                        self->m_tabViewController->signInComplete();
                    return;
                }
                QString message = KFAccountPanes::signInFailureMessage(result.error);
                // This one message is replaced by a text that tells the user what to do next; the
                // others are shown as they come. The comparison is with the exact English text.
                if (message == QLatin1String("Invalid token"))
                    message = tr("Invalid or expired sign-in link. Please request a new sign-in link.");
                self->m_ui->errorLabel->setText(message);
                self->m_ui->errorLabel->show();
            });
        });
}

void KFSignInViewController::maskViewReturnKeyPressed(QObject* sender) {
    (void)sender;
    signIn();
}
