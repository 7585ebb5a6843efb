// The Keyloft Cloud account window and its panes, offscreen, against a fake cloud service.

#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "support/FakeCloudService.h"
#include "sync/account/KFAccountExistsWindowController.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountTabViewControllerDelegate.h"
#include "sync/account/KFAccountWindowController.h"
#include "sync/account/KFCreateAccountViewController.h"
#include "sync/account/KFSignInViewController.h"
#include "sync/account/KFSuccessViewController.h"
#include "sync/account/KFWelcomeViewController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSession.h"
#include "controls/OLFocusRingStyle.h"
#include "controls/OLInsetSecureTextField.h"
#include "controls/OLMaskToggleView.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "support/KeyboardWalk.h"

// QTest::addColumn and QFETCH carry each table value in a QVariant, so the Answer type must be
// registered before emailLink_data() can use it as a column.
Q_DECLARE_METATYPE(FakeCloudService::Answer)

namespace {
// Stands in for the owner of the panes. Every call is only recorded, in order, so a test can check
// the latest value with last() and the absence of further calls with size().
struct RecordingDelegate final : KFAccountTabViewControllerDelegate {
    void accountSetupSkipButtonPressed(unsigned code) override { skips << code; }
    void accountSetupCompletedContinueButtonPressed() override { ++continues; }
    void accountSetupCollectedUsername(const QString& email) override { usernames << email; }
    void accountSetupShouldPersistAccountDetails(const MVKeyloftCloudUser& user) override { persisted << user; }
    QList<unsigned> skips;
    int continues = 0;
    QStringList usernames;
    QList<MVKeyloftCloudUser> persisted;
};

// Only the code, description and reason differ between tests. Leaving the reason out gives an
// error with an empty one, which the sign-in pane treats differently from an error that has both
// texts.
Error cloudError(int code, const QString& description, const QString& reason = {}) {
    return Error(QStringLiteral("KFErrorDomain"), code, description, reason);
}

// Reads the stored preference rather than any pane state. init() puts "OLSyncTypeNone" there, so a
// changed value proves that a sign-in wrote it.
QString syncType() {
    return UserDefaults::standard().stringForKey(QStringLiteral("OLSyncTypePreferenceKey"));
}

// The panes in a shown window, as the user meets them. The window is made before the panes,
// so the panes go first.
void show(QWidget& window, KFAccountTabViewController& tabs) {
    // addWidget() makes the view a child of the window. A window destroyed first would delete its
    // children, including objects that live on the test's stack, so callers must keep the
    // declaration order host, then tabs.
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs.view());
    window.show();
    // A timeout is reported as a warning only, and the test carries on. Its own checks then decide
    // whether it fails.
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("The panes' window was not shown");
}

// QVERIFY returns from the function it stands in, so a screenshot that cannot be saved marks the
// test as failed but leaves the calling test running to its end.
void saveScreenshot(QWidget* widget, const QString& name) {
    QVERIFY(TestSupport::saveScreenshot(widget, QStringLiteral("%1.png").arg(name)));
}
} // namespace

class TestCloudAccount : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first test, whereas init() and cleanup() run around every test and
    // every data row.
    void initTestCase() { OLFocusRingStyle::install(); }

    // The session, user defaults, sync state and URL handler are shared by the whole process. Each
    // test and data row therefore starts by putting them back to known values, or the result of
    // one sign-in would be visible to the next test.
    void init() {
        m_service = std::make_shared<FakeCloudService>();
        // The test keeps its own reference to the fake, so it can set the answers and read the
        // recorded requests while the session client uses the same object.
        MVSession::sharedSession().sessionClient().setCloudService(m_service);
        UserDefaults::standard().setValue(QStringLiteral("OLSyncTypePreferenceKey"), QStringLiteral("OLSyncTypeNone"));
        // The starting value must differ from the 0 that signInSucceeds() expects after a sign-in.
        // Starting at 0 would let that check pass even if nothing had been written.
        KeyloftSyncState::sharedState().syncConfiguration().setSyncServiceType(5);
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(false);
        MVBundledURLHandler::sharedHandler().setOpener(&m_opener);
    }
    // Also runs after a failed test. The URL handler outlives this object and holds a plain
    // pointer to m_opener, so the pointer is withdrawn here.
    void cleanup() {
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
    }

    // The rows fix the order of the checks on the password tab: missing address, then missing
    // password, then the form of the address. The link tab has no password, so only the two
    // address checks apply there. An address of nothing but spaces or a tab counts as missing.
    void signInValidation_data() {
        QTest::addColumn<bool>("emailLink");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty e-mail") << false << "  "
                                      << "secret"
                                      << "Email address is required";
        QTest::newRow("empty e-mail, no password") << false << ""
                                                   << ""
                                                   << "Email address is required";
        // Both inputs are wrong here. "ann" is no valid address, yet the password message is
        // expected, which pins the password check ahead of the format check.
        QTest::newRow("malformed e-mail, no password") << false << "ann"
                                                       << ""
                                                       << "Password is required";
        QTest::newRow("malformed e-mail") << false << "ann@"
                                          << "secret"
                                          << "Invalid email address";
        QTest::newRow("link: empty e-mail") << true << "\t"
                                            << ""
                                            << "Email address is required";
        QTest::newRow("link: malformed e-mail") << true << "ann.example.org"
                                                << ""
                                                << "Invalid email address";
    }
    void signInValidation() {
        QFETCH(bool, emailLink);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // The order matters: the host is declared first so that the panes are destroyed before it.
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        // Index 0 is the password tab and index 1 the e-mail link tab. Each has its own address
        // field, so the text has to go into the one belonging to the selected tab.
        pane->signInSwitcherTabView()->setCurrentIndex(emailLink ? 1 : 0);
        (emailLink ? pane->magicLinkEmailField() : pane->emailField())->setText(email);
        pane->maskToggleView()->activeTextField()->setText(password);
        QTest::mouseClick(pane->submitButton(), Qt::LeftButton);
        // Compared without waiting, because validation has to finish within the click itself.
        QCOMPARE(pane->errorLabel()->text(), message);
        QVERIFY(!pane->errorLabel()->isHidden());
        // A started request disables the button, as signInSucceeds() shows. An enabled button
        // together with two empty request lists proves that the input was stopped before reaching
        // the service.
        QVERIFY(pane->submitButton()->isEnabled());
        QVERIFY(m_service->taken(m_service->signIns).isEmpty());
        QVERIFY(m_service->taken(m_service->magicLinks).isEmpty());
    }

    // Return in the password field signs in with the address as typed, trimmed and in lower
    // case; success selects the cloud as the sync service and empties the form.
    void signInSucceeds() {
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        QCOMPARE(pane->submitButton()->text(), QStringLiteral("Sign In"));
        pane->emailField()->setText(QStringLiteral("  Ann@Example.ORG\t"));
        // The password contains capitals and an inner space and must arrive unchanged, unlike the
        // address. maskToggleView() is asked for its active field each time, since that is the one
        // the user would be typing in.
        QTest::keyClicks(pane->maskToggleView()->activeTextField(), QStringLiteral("Pa ss"));
        QTest::keyClick(pane->maskToggleView()->activeTextField(), Qt::Key_Return);
        // These two checks see the pane between request and answer. They rely on no event loop
        // running after the key press, so do not put a waiting call before them.
        QCOMPARE(pane->signingInLabel()->text(), QStringLiteral("Signing in..."));
        QVERIFY(!pane->submitButton()->isEnabled());
        // Runs the event loop until the answer has been handled and the success pane is selected.
        // What follows may then be compared directly.
        QTRY_COMPARE(tabs.selectedTabViewItemIndex(), int(KFAccountTabViewController::Success));
        const QList<KFSignInCredentials> sent = m_service->taken(m_service->signIns);
        // Return must submit exactly once, even though the field and the button could both react
        // to it.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().username, QStringLiteral("ann@example.org"));
        QCOMPARE(sent.first().password, QStringLiteral("Pa ss"));
        QVERIFY(!sent.first().hasToken());
        QCOMPARE(syncType(), QStringLiteral("OLSyncTypeMorvane"));
        // init() had set 5, so 0 shows that the running configuration was changed along with the
        // stored preference.
        QCOMPARE(KeyloftSyncState::sharedState().syncConfiguration().syncServiceType(), 0);
        // The sign-in pane still exists behind the success pane, so its fields can be read. An
        // emptied form keeps the password from reappearing when the pane is shown again.
        QVERIFY(pane->emailField()->text().isEmpty());
        QVERIFY(pane->maskToggleView()->activeTextField()->text().isEmpty());
        QVERIFY(pane->submitButton()->isEnabled());
        QVERIFY(pane->spinner()->isHidden());
        QCOMPARE(tabs.successViewController()->titleTextField()->text(), QStringLiteral("Keyloft Cloud is Ready"));
    }

    // The rows describe how an error becomes text. Code 10 gives the description and the reason on
    // two lines. Other codes give the reason alone, or the description when there is no reason.
    // The description "Invalid token" is replaced by a sentence about the link: cloudError(4,
    // "Invalid token") does not show "Invalid token".
    void signInFails_data() {
        QTest::addColumn<Error>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("code 10: description and reason")
            << cloudError(10, "Wrong password", "Check the password and try again.")
            << "Wrong password\nCheck the password and try again.";
        QTest::newRow("other code: reason only") << cloudError(4, "Wrong password", "Check the password and try again.")
                                                 << "Check the password and try again.";
        QTest::newRow("other code without reason") << cloudError(4, "Wrong password") << "Wrong password";
        QTest::newRow("expired link") << cloudError(4, "Invalid token")
                                      << "Invalid or expired sign-in link. Please request a new sign-in link.";
        // The expected text is taken from the error itself, so the wording can change without
        // touching this row.
        QTest::newRow("unreachable") << MVSessionClient::serviceUnreachableError()
                                     << MVSessionClient::serviceUnreachableError().failureReason();
    }
    void signInFails() {
        QFETCH(Error, error);
        QFETCH(QString, message);
        // The answer must be in place before the click. False refuses the sign-in, and the error
        // beside it is what the pane has to translate.
        m_service->signInAnswer = {false, error};
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        pane->emailField()->setText(QStringLiteral("ann@example.org"));
        pane->maskToggleView()->activeTextField()->setText(QStringLiteral("wrong"));
        QTest::mouseClick(pane->submitButton(), Qt::LeftButton);
        // The label is hidden until the answer arrives, so its appearance marks the end of the
        // request.
        QTRY_VERIFY(!pane->errorLabel()->isHidden());
        QCOMPARE(pane->errorLabel()->text(), message);
        QCOMPARE(tabs.selectedTabViewItemIndex(), int(KFAccountTabViewController::SignIn));
        QVERIFY(pane->submitButton()->isEnabled());
        QVERIFY(pane->signingInLabel()->isHidden());
        // After a refusal the address stays for another try and the sync preference is still the
        // one from init(). Only a successful sign-in may change either.
        QCOMPARE(pane->emailField()->text(), QStringLiteral("ann@example.org"));
        QCOMPARE(syncType(), QStringLiteral("OLSyncTypeNone"));
    }

    // With no cloud service at all the default one answers, and the pane says so.
    void signInWithoutService() {
        // Takes away the fake that init() installed, leaving the session client with nothing set
        // by the test.
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        pane->emailField()->setText(QStringLiteral("ann@example.org"));
        pane->maskToggleView()->activeTextField()->setText(QStringLiteral("secret"));
        QTest::mouseClick(pane->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!pane->errorLabel()->isHidden());
        // The wording belongs to the default service, so the test asks only for some message and a
        // usable button.
        QVERIFY(!pane->errorLabel()->text().isEmpty());
        QVERIFY(pane->submitButton()->isEnabled());
    }

    // An empty progress or error text means that the label must be hidden, not that it is shown
    // empty. The failure text joins its prefix and the error's description without a space after
    // the colon, and a refusal without an error says "Unknown Error".
    void emailLink_data() {
        QTest::addColumn<FakeCloudService::Answer>("answer");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("error");
        QTest::newRow("sent") << FakeCloudService::Answer{true, {}} << "Link sent, check your Email"
                              << "";
        QTest::newRow("refused") << FakeCloudService::Answer{false, cloudError(3, "No such account")} << ""
                                 << "Failed to send Email link:No such account";
        QTest::newRow("no error") << FakeCloudService::Answer{false, {}} << ""
                                  << "Failed to send Email link:Unknown Error";
    }
    void emailLink() {
        QFETCH(FakeCloudService::Answer, answer);
        QFETCH(QString, progress);
        QFETCH(QString, error);
        m_service->magicLinkAnswer = answer;
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        pane->signInSwitcherTabView()->setCurrentIndex(1);
        QCOMPARE(pane->submitButton()->text(), QStringLiteral("Send Email Link"));
        QTest::keyClicks(pane->magicLinkEmailField(), QStringLiteral(" BOB@example.org "));
        QTest::keyClick(pane->magicLinkEmailField(), Qt::Key_Return);
        // Checked before the event loop runs, while the request is still open. Once the answer is
        // handled, this text is replaced or hidden.
        QCOMPARE(pane->signingInLabel()->text(), QStringLiteral("Sending Email link"));
        // The button is enabled again after success and after failure alike, so it is the one
        // signal that suits all rows.
        QTRY_VERIFY(pane->submitButton()->isEnabled());
        QCOMPARE(m_service->taken(m_service->magicLinks), QStringList{QStringLiteral("bob@example.org")});
        // Compares two truths: the label is hidden exactly when the row expects no text. For
        // "refused" progress is empty, so the label must be hidden and the error label must be
        // visible instead.
        QCOMPARE(pane->signingInLabel()->isHidden(), progress.isEmpty());
        if (!progress.isEmpty())
            QCOMPARE(pane->signingInLabel()->text(), progress);
        QCOMPARE(pane->errorLabel()->isHidden(), error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(pane->errorLabel()->text(), error);
        QVERIFY(pane->spinner()->isHidden());
        // The button's text follows the selected tab, also after a link has been sent.
        pane->signInSwitcherTabView()->setCurrentIndex(0);
        QCOMPARE(pane->submitButton()->text(), QStringLiteral("Sign In"));
    }

    // A link's token signs in without any input, on the e-mail link tab; the address typed
    // there stays.
    void signInWithLinkToken() {
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        pane->magicLinkEmailField()->setText(QStringLiteral("bob@example.org"));
        // Goes in through the tab controller, as an opened link would, and passes by the field
        // validation: the credentials have a token and no address.
        tabs.signInWithCredentials(KFSignInCredentials::withToken(QStringLiteral("tok-123")));
        // The pane names its tabs by string. "2" is the e-mail link tab, which the other tests
        // select by index 1.
        QCOMPARE(pane->selectedSwitcherTab(), QStringLiteral("2"));
        QCOMPARE(pane->signingInLabel()->text(), QStringLiteral("Signing in..."));
        QTRY_COMPARE(tabs.selectedTabViewItemIndex(), int(KFAccountTabViewController::Success));
        const QList<KFSignInCredentials> sent = m_service->taken(m_service->signIns);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().token, QStringLiteral("tok-123"));
        // The address typed on the link tab must not be mixed into the token credentials.
        QVERIFY(sent.first().username.isEmpty());
        QCOMPARE(pane->magicLinkEmailField()->text(), QStringLiteral("bob@example.org"));
    }

    // What the tab controller was given stays until replaced; the skip code follows the pane.
    void tabControllerKeepsItsPanesState() {
        // Declared before the tab controller, so it is still alive while the controller holds a
        // pointer to it.
        RecordingDelegate delegate;
        QWidget host;
        KFAccountTabViewController tabs;
        tabs.setShowsSetupNavigationControls(true);
        show(host, tabs);
        tabs.setDelegate(&delegate);
        // The address and the error are handed over only once. The two pane changes after this
        // call must bring them back unasked, which shows that the controller keeps them.
        tabs.showSignInWithUsername(QStringLiteral("ann@example.org"), cloudError(3, "Sign in again"));
        tabs.showCreateAccount();
        tabs.showSignIn();
        KFSignInViewController* pane = tabs.signInViewController();
        QCOMPARE(pane->emailField()->text(), QStringLiteral("ann@example.org"));
        QCOMPARE(pane->errorLabel()->text(), QStringLiteral("Sign in again"));
        QVERIFY(!pane->errorLabel()->isHidden());

        // Each pane with the skip code it must report. Create account and sign in share code 2, so
        // the delegate learns the stage of the set-up and not the exact pane.
        const QList<std::pair<KFAccountTabViewController::Pane, unsigned>> codes{
            {KFAccountTabViewController::Welcome, 1},
            {KFAccountTabViewController::CreateAccount, 2},
            {KFAccountTabViewController::SignIn, 2},
            {KFAccountTabViewController::Success, 0}};
        for (const auto& [index, code] : codes) {
            switch (index) {
            case KFAccountTabViewController::Welcome:
                tabs.showWelcome();
                break;
            case KFAccountTabViewController::CreateAccount:
                tabs.showCreateAccount();
                break;
            case KFAccountTabViewController::SignIn:
                tabs.showSignIn();
                break;
            case KFAccountTabViewController::Success:
                tabs.showSuccess();
                break;
            }
            QCOMPARE(tabs.selectedTabViewItemIndex(), int(index));
            tabs.skipButtonPressed();
            // last() is the code from this round, as each round adds one entry.
            QCOMPARE(delegate.skips.last(), code);
        }
        // The panes' own skip controls reach the same code.
        tabs.showCreateAccount();
        // The pane's skip button is visible only because the set-up controls were switched on
        // above; in the stand-alone window it is hidden.
        QVERIFY(!tabs.createAccountViewController()->skipButton()->isHidden());
        QTest::mouseClick(tabs.createAccountViewController()->skipButton(), Qt::LeftButton);
        QCOMPARE(delegate.skips.last(), 2u);
        tabs.showSuccess();
        QTest::mouseClick(tabs.successViewController()->continueSetupButton(), Qt::LeftButton);
        QCOMPARE(delegate.continues, 1);

        // Without a delegate the controls do nothing.
        tabs.setDelegate(nullptr);
        tabs.skipButtonPressed();
        tabs.continueButtonPressed();
        // Four entries come from the loop and one from the create-account pane's skip button, 4 +
        // 1 = 5. The call made without a delegate must add nothing.
        QCOMPARE(delegate.skips.size(), 5);
    }

    // The checks run from top to bottom of the columns: address present, address well formed,
    // password, first name, last name, terms. Each row breaks one more step further down. An empty
    // message marks input that must be accepted.
    void createAccountValidation_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "" << false << "Email address is required";
        // Address and password are both wrong, and the address is reported. On the sign-in pane
        // the same combination reports the password, so the two panes cannot share one order of
        // checks.
        QTest::newRow("malformed e-mail, rest empty") << "ann@x"
                                                      << ""
                                                      << ""
                                                      << "" << false << "Invalid email address";
        QTest::newRow("no password") << "ann@example.org"
                                     << ""
                                     << "Ann"
                                     << "Lee" << true << "Password is required";
        QTest::newRow("no first name") << "ann@example.org"
                                       << "pw"
                                       << ""
                                       << "Lee" << true << "First name is required";
        QTest::newRow("no last name") << "ann@example.org"
                                      << "pw"
                                      << "Ann"
                                      << "" << true << "Last name is required";
        QTest::newRow("terms not agreed") << "ann@example.org"
                                          << "pw"
                                          << "Ann"
                                          << "Lee" << false << "Agreement to the Terms of Service is required";
        // Names only have to be non-empty and are sent as typed: " " and "  " arrive with their
        // spaces. The address in the same row is trimmed and put in lower case.
        QTest::newRow("names of spaces pass") << " Ann@Example.org "
                                              << "pw"
                                              << " "
                                              << "  " << true << "";
    }
    void createAccountValidation() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        QFETCH(bool, agreed);
        QFETCH(QString, message);
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showCreateAccount();
        KFCreateAccountViewController* pane = tabs.createAccountViewController();
        pane->emailField()->setText(email);
        // Showing the pane fills in a generated password. It is overwritten here, also with empty
        // text, since the "no password" row could not fail otherwise.
        pane->maskToggleView()->activeTextField()->setText(password);
        pane->firstNameField()->setText(firstName);
        pane->lastNameField()->setText(lastName);
        pane->tosCheckboxButton()->setChecked(agreed);
        QTest::mouseClick(pane->submitButton(), Qt::LeftButton);
        if (message.isEmpty()) {
            QTRY_COMPARE(m_service->taken(m_service->registrations).size(), 1);
            // Reads the list a second time after the wait above, so the test counts on taken()
            // leaving the recorded registrations in place.
            const MVKeyloftCloudUser user = m_service->taken(m_service->registrations).first();
            QCOMPARE(user.email, QStringLiteral("ann@example.org"));
            QCOMPARE(user.firstName, firstName);
            QCOMPARE(user.lastName, lastName);
            // The remaining checks are about refused input and do not apply to the accepted row.
            return;
        }
        QCOMPARE(pane->errorLabel()->text(), message);
        QVERIFY(!pane->errorLabel()->isHidden());
        QVERIFY(pane->submitButton()->isEnabled());
        QVERIFY(m_service->taken(m_service->registrations).isEmpty());
        // Typing again hides the message.
        QTest::keyClick(pane->lastNameField(), Qt::Key_A);
        QVERIFY(pane->errorLabel()->isHidden());
    }

    // Each showing of the pane offers a new generated password; the checkbox takes it away
    // and gives a new one back.
    void createAccountPassword() {
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.showCreateAccountWithUsername(QStringLiteral("ann@example.org"));
        KFCreateAccountViewController* pane = tabs.createAccountViewController();
        QCOMPARE(pane->emailField()->text(), QStringLiteral("ann@example.org"));
        // The same line edit is read through all the steps below, so the pane has to refill this
        // field and not put another in its place.
        QLineEdit* password = pane->maskToggleView()->activeTextField();
        const QString first = password->text();
        QCOMPARE(first.size(), 16);
        tabs.showSignIn();
        tabs.showCreateAccount();
        // Two random passwords of 16 characters are taken to differ; equal ones would mean that
        // the first was shown again.
        QVERIFY(password->text() != first);
        QCOMPARE(password->text().size(), 16);
        // The e-mail given before is put in again.
        QCOMPARE(pane->emailField()->text(), QStringLiteral("ann@example.org"));

        // The generator starts switched on, so the first click switches it off. The field is
        // emptied at once, but the focus may arrive later and is waited for.
        pane->generatorCheckboxButton()->click();
        QVERIFY(password->text().isEmpty());
        QTRY_VERIFY(password->hasFocus());
        pane->generatorCheckboxButton()->click();
        QCOMPARE(password->text().size(), 16);
        // The cursor stands behind the last of the 16 characters, not at the start.
        QCOMPARE(password->cursorPosition(), 16);
    }

    void createAccountInWindow_data() {
        QTest::addColumn<bool>("deviceHasSyncKey");
        QTest::newRow("no sync key yet") << false;
        QTest::newRow("sync key present") << true;
    }
    // The stand-alone window: registration, the account handed on to be kept, an automatic
    // sign-in with the same credentials, then the success pane. A device without a sync key
    // gets one (here no database is open, so it cannot be stored: the pane still ends with the
    // new-key information).
    void createAccountInWindow() {
        QFETCH(bool, deviceHasSyncKey);
        // Overrides the false from init() before the window and its panes are made.
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(deviceHasSyncKey);
        KFAccountWindowController controller;
        KFAccountTabViewController* tabs = controller.accountTabViewController();
        RecordingDelegate delegate;
        tabs->showCreateAccount();
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        KFCreateAccountViewController* pane = tabs->createAccountViewController();
        QTest::keyClicks(pane->emailField(), QStringLiteral("Cat@Example.org"));
        QTest::keyClicks(pane->firstNameField(), QStringLiteral("Cat"));
        QTest::keyClicks(pane->lastNameField(), QStringLiteral("Ng"));
        pane->tosCheckboxButton()->setChecked(true);
        // Nothing was typed into the password field. The generated password is read before
        // submitting and must be the one used for the automatic sign-in.
        const QString password = pane->maskToggleView()->activeTextField()->text();
        saveScreenshot(controller.window(), QStringLiteral("cloud-create-account"));
        QTest::keyClick(pane->maskToggleView()->activeTextField(), Qt::Key_Return);
        // The waiting state is checked before the event loop can deliver the answer to the
        // registration.
        QVERIFY(!pane->spinner()->isHidden());
        QVERIFY(!pane->submitButton()->isEnabled());
        QTRY_COMPARE(tabs->selectedTabViewItemIndex(), int(KFAccountTabViewController::Success));
        const QList<KFSignInCredentials> signIns = m_service->taken(m_service->signIns);
        // Registration and sign-in are two requests. Exactly one sign-in may follow, with the
        // address in lower case.
        QCOMPARE(signIns.size(), 1);
        QCOMPARE(signIns.first().username, QStringLiteral("cat@example.org"));
        QCOMPARE(signIns.first().password, password);
        QCOMPARE(tabs->userFromCreateAccountTab()->email, QStringLiteral("cat@example.org"));
        // The rows go opposite ways: without a sync key the flag is true and the information label
        // is shown; with one the flag is false and the label is hidden.
        QCOMPARE(tabs->accountSetupWillGenerateNewSyncKey(), !deviceHasSyncKey);
        KFSuccessViewController* success = tabs->successViewController();
        QCOMPARE(success->syncKeyInfoLabel()->isHidden(), deviceHasSyncKey);
        // Outside the set-up the pane ends with a button to close the window.
        // setupPanesKeepWindowSize() checks the reverse, where the continue button takes its
        // place.
        QVERIFY(!success->closeWindowButton()->isHidden());
        QVERIFY(success->continueSetupButton()->isHidden());
        QCOMPARE(syncType(), QStringLiteral("OLSyncTypeMorvane"));
        // The focus has to arrive before Space is sent, since a user relies on it to close the
        // window from the keyboard.
        QTRY_VERIFY(success->closeWindowButton()->hasFocus());
        saveScreenshot(controller.window(), QStringLiteral("cloud-success"));
        QTest::keyClick(success->closeWindowButton(), Qt::Key_Space);
        QVERIFY(!controller.window()->isVisible());
    }

    void createAccountFails() {
        m_service->createAnswer = {false, cloudError(5, "An account exists for this address")};
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        RecordingDelegate delegate;
        tabs.setDelegate(&delegate);
        tabs.showCreateAccountWithUsername(QStringLiteral("ann@example.org"));
        KFCreateAccountViewController* pane = tabs.createAccountViewController();
        pane->firstNameField()->setText(QStringLiteral("Ann"));
        pane->lastNameField()->setText(QStringLiteral("Lee"));
        pane->tosCheckboxButton()->setChecked(true);
        QTest::mouseClick(pane->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!pane->errorLabel()->isHidden());
        QCOMPARE(pane->errorLabel()->text(), QStringLiteral("An account exists for this address"));
        QVERIFY(pane->submitButton()->isEnabled());
        QVERIFY(pane->spinner()->isHidden());
        // A refused registration ends the sequence: no account is handed on and no sign-in is
        // tried.
        QVERIFY(delegate.persisted.isEmpty());
        QVERIFY(m_service->taken(m_service->signIns).isEmpty());
        QCOMPARE(pane->firstNameField()->text(), QStringLiteral("Ann"));

        // Registered, but the sign-in after it is refused: the account was still handed on.
        m_service->createAnswer = {true, {}};
        m_service->signInAnswer = {false, cloudError(10, "Sign-in failed", "The server is busy.")};
        // The second click succeeds without new input only because the first failure left the
        // names, the terms box and the generated password as they were.
        QTest::mouseClick(pane->submitButton(), Qt::LeftButton);
        // Waits for the new text and not for a visible label, because the message of the first
        // attempt may still be showing.
        QTRY_COMPARE(pane->errorLabel()->text(), QStringLiteral("Sign-in failed\nThe server is busy."));
        // One entry in total: none from the refused registration, one from the accepted one. The
        // account is handed on even though the sign-in fails, and the pane stays on create account
        // with the sync preference untouched.
        QCOMPARE(delegate.persisted.size(), 1);
        QCOMPARE(delegate.persisted.first().email, QStringLiteral("ann@example.org"));
        QCOMPARE(tabs.selectedTabViewItemIndex(), int(KFAccountTabViewController::CreateAccount));
        QCOMPARE(syncType(), QStringLiteral("OLSyncTypeNone"));
    }

    // The last two rows guard against closing too eagerly: a plain W and Ctrl+Q must leave the
    // window open. Keys and modifiers are stored as int and turned back into Qt types in
    // windowKeys().
    void windowKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+W") << int(Qt::Key_W) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << true;
        QTest::newRow("W") << int(Qt::Key_W) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << false;
    }
    void windowKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        KFAccountWindowController controller;
        controller.showSignInView();
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        // Sent to the window itself, not to a field, so the shortcuts must work whichever control
        // the pane offers.
        QTest::keyClick(controller.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(controller.window()->isVisible(), !closes);
    }

    // Tab reaches every control of the sign-in and create-account panes, each showing its focus.
    void keyboardReachesEveryControl() {
        KFAccountWindowController controller;
        controller.showSignInView();
        controller.showWindow();
        QWidget* window = controller.window();
        // Keyboard focus exists only in an active window, so being exposed is not enough for this
        // test.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        KFAccountTabViewController* tabs = controller.accountTabViewController();
        KeyboardWalk::verifyTabChain(tabs->signInViewController(), tabs->signInViewController()->emailField());
        tabs->showCreateAccount();
        // The window is still changing its height after a pane change. The walk starts once that
        // has ended, so it meets the controls in their final layout.
        QTRY_VERIFY(!tabs->windowAnimation());
        KeyboardWalk::verifyTabChain(tabs->createAccountViewController(),
                                     tabs->createAccountViewController()->emailField());
    }

    // The window follows the height of the pane it shows; the locked database leaves the
    // address empty.
    void windowPanes() {
        KFAccountWindowController controller;
        controller.showSignInView();
        KFSignInViewController* signIn = controller.accountTabViewController()->signInViewController();
        QVERIFY(signIn->emailField()->text().isEmpty());
        // Skipping belongs to the set-up, so the stand-alone window hides the button.
        QVERIFY(signIn->skipButton()->isHidden());
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        QTRY_VERIFY(signIn->emailField()->hasFocus());
        saveScreenshot(controller.window(), QStringLiteral("cloud-sign-in"));
        KFAccountTabViewController* tabs = controller.accountTabViewController();
        QWidget* window = controller.window();
        // Taken while sign-in is shown, as the measure for the shorter success pane below.
        const int signInHeight = window->height();
        tabs->showSuccess();
        // windowAnimation() returns an object while the window is being resized and null
        // afterwards. It has to be there directly after the pane change, and its disappearance
        // tells that the new height is final.
        QVERIFY(tabs->windowAnimation());
        QCOMPARE(tabs->windowAnimation()->duration(), 100);
        QTRY_VERIFY(!tabs->windowAnimation());
        QVERIFY(window->height() < signInHeight);
        tabs->showCreateAccount();
        QTRY_VERIFY(!tabs->windowAnimation());
        // The pane must get at least its minimum height, or its lower controls would be cut off.
        QVERIFY(tabs->height() >= tabs->createAccountViewController()->minimumSizeHint().height());
    }

    // Inside the set-up the tab controller never resizes its window.
    void setupPanesKeepWindowSize() {
        // Does not use show(), because the set-up flag, the first pane and a fixed size have to be
        // in place before the window appears.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        KFAccountTabViewController tabs;
        tabs.setShowsSetupNavigationControls(true);
        layout->addWidget(tabs.view());
        tabs.showWelcome();
        window.resize(520, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        tabs.showSuccess();
        // There is no signal for a resize that must not happen. 200 ms is twice the 100 ms
        // animation of the stand-alone window, so a resize started by mistake would be finished
        // before the size is compared.
        QTest::qWait(200);
        QCOMPARE(window.size(), QSize(520, 640));
        QVERIFY(!tabs.successViewController()->continueSetupButton()->isHidden());
        QVERIFY(tabs.successViewController()->closeWindowButton()->isHidden());
        saveScreenshot(&window, QStringLiteral("cloud-setup-success"));
        // Leaves the success pane first, so that the next call shows it anew with the texts for an
        // imported key and no account.
        tabs.showWelcome();
        tabs.showSuccessWithNoKFAccountInfo();
        QCOMPARE(tabs.successViewController()->titleTextField()->text(),
                 QStringLiteral("Sync Key Successfully Imported"));
        QVERIFY(tabs.successViewController()->detailTextField()->text().isEmpty());
    }

    void welcomePane() {
        RecordingDelegate delegate;
        QWidget host;
        KFAccountTabViewController tabs;
        show(host, tabs);
        tabs.setDelegate(&delegate);
        tabs.showWelcome();
        KFWelcomeViewController* welcome = tabs.welcomeViewController();
        // The continue button follows the text while it is typed. A domain without a dot is not
        // enough: " a@b " and "ann@example" stay disabled, while surrounding spaces and capitals
        // do no harm to a complete address.
        const QList<std::pair<QString, bool>> addresses{{QStringLiteral("a@"), false},
                                                        {QStringLiteral(" a@b "), false},
                                                        {QStringLiteral("ann@example"), false},
                                                        {QStringLiteral("  Ann@Example.org\t"), true}};
        for (const auto& [text, enabled] : addresses) {
            welcome->emailField()->setText(text);
            QCOMPARE(welcome->continueButton()->isEnabled(), enabled);
        }
        QTest::mouseClick(welcome->continueButton(), Qt::LeftButton);
        QCOMPARE(delegate.usernames, QStringList{QStringLiteral("ann@example.org")});
        // The click disables the button until the owner has dealt with the address, so the same
        // address is not handed over twice. resetWelcomeControls() or a reported error enables it
        // again.
        QVERIFY(!welcome->continueButton()->isEnabled());
        tabs.resetWelcomeControls();
        QVERIFY(welcome->continueButton()->isEnabled());
        // A failed check shows its error on the same pane, with the address still there.
        tabs.showWelcomeWithError(MVSessionClient::serviceUnreachableError());
        // The field keeps the text exactly as typed; only the copy given to the delegate was
        // trimmed and put in lower case.
        QCOMPARE(welcome->emailField()->text(), QStringLiteral("  Ann@Example.org\t"));
        QVERIFY(!welcome->errorLabel()->isHidden());
        QVERIFY(welcome->continueButton()->isEnabled());
        QTest::mouseClick(welcome->learnMoreButton(), Qt::LeftButton);
        // init() does not empty m_opener, so this count expects that no earlier test has opened a
        // link. accountExistsSheet() is declared later and looks only at the last entry.
        QCOMPARE(m_opener.opened().size(), 1);
    }

    // The caller tells the buttons apart by the result code alone. Cancel gives 0, which is also
    // QDialog::Rejected, so dismissing the sheet and cancelling mean the same.
    void accountExistsSheet_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("scan") << "Scan Sync Key" << 1000;
        QTest::newRow("later") << "Set Up Later" << 1001;
        QTest::newRow("cancel") << "Cancel" << 0;
    }
    void accountExistsSheet() {
        QFETCH(QString, button);
        QFETCH(int, code);
        QWidget parent;
        parent.show();
        KFAccountExistsWindowController sheet(&parent);
        // Connected before the sheet opens, so that no finish can be missed. Its count must still
        // be one at the end.
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.open();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QPushButton* help = sheet.findChild<QPushButton*>(QStringLiteral("learnMoreButton"));
        QVERIFY(help);
        QTest::mouseClick(help, Qt::LeftButton);
        // Help must leave the sheet open, as the user has not chosen anything yet.
        QVERIFY(sheet.isVisible());
        QCOMPARE(m_opener.opened().last(),
                 MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLSyncSetupHelpURLKey")));
        QPushButton* target = nullptr;
        // Two of the three rows name buttons by their visible text only, so a changed label has to
        // be changed in the data rows too.
        for (QPushButton* candidate : sheet.findChildren<QPushButton*>())
            if (candidate->text() == button)
                target = candidate;
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
        // The outer first() is the signal emission, the inner one its only argument, the result
        // code.
        QCOMPARE(finished.first().first().toInt(), code);
        // Saves one picture for the three rows, which all show the same sheet.
        if (code == 0)
            saveScreenshot(&sheet, QStringLiteral("cloud-account-exists"));
    }

private:
    // Replaced by init() for every test, so recorded requests and prepared answers do not carry
    // over.
    std::shared_ptr<FakeCloudService> m_service;
    // Lives as long as the test object and therefore collects the opened links of all tests.
    RecordingURLOpener m_opener;
};

KEYLOFT_TEST_MAIN(TestCloudAccount)
#include "tst_cloudaccount.moc"
