/*
 * Drives first-time setup and the unlock screen through their widgets, from the first password to
 * the content screen. What the document shows depends on the database file: setup tests open the
 * document without one, while unlock tests call makeDatabase() before openDocument(). Biometry,
 * preferences and queued alert answers are shared through the fixture and are put in place before
 * the step that uses them. Database creation and login finish later through signals, so the tests
 * attach a spy before the click and then wait. The locked flag, the current screen and the current
 * step show where each flow ended.
 */
#include "support/TestMain.h"
#include "support/LoginFixture.h"

#include "platform/datamodel/DMEntry.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFWelcomeViewController.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "controls/OLInsetSecureTextField.h"
#include "document/OLLoginViewController.h"
#include "controls/OLMaskToggleView.h"
#include "document/OLSetupViewController.h"
#include "platform/foundation/SecureBytes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {
// Sends key events, after which the tests need no further call for the controller to notice the
// text. Where setText() or clear() is used instead, controlTextDidChange() is called by hand.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}
} // namespace

class TestSetupUnlock : public QObject {
    Q_OBJECT
private:
    // Made anew by init() and released by cleanup(), so files, alerts and counters do not carry
    // over from one test or data row to the next.
    std::unique_ptr<LoginFixture> f;

    // No database is made beforehand, so the document opens in setup. Skipping the account page
    // leads to the master password step, where the callers begin.
    OLSetupViewController* startSetup() {
        OLDocument* document = f->openDocument();
        OLSetupViewController* setup = document->setupViewController();
        setup->accountTabViewController()->welcomeViewController()->skipButton()->click();
        return setup;
    }

    // Puts the correct password where biometric unlock looks for it, so a matching fingerprint can
    // open the database without typing. The result callback is ignored.
    void stageKeyringPassword() {
        f->store->writeSecret(OLTouchIDKeychainAccountName, SecureBytes::fromString(LoginFixture::Password),
                              [](int) {});
    }

private slots:
    void init() { f = std::make_unique<LoginFixture>(); }
    void cleanup() { f.reset(); }

    // The step after the password depends on the hardware: with biometry it is BiometricUnlock,
    // without it setup goes straight to Statistics.
    void setupCreatesTheDatabaseAndFinishesUnlocked_data() {
        QTest::addColumn<bool>("biometry");
        QTest::addColumn<unsigned>("stepAfterPassword");
        QTest::newRow("with biometry") << true << unsigned(OLSetupViewController::BiometricUnlock);
        QTest::newRow("without biometry") << false << unsigned(OLSetupViewController::Statistics);
    }

    void setupCreatesTheDatabaseAndFinishesUnlocked() {
        QFETCH(bool, biometry);
        QFETCH(unsigned, stepAfterPassword);
        // Set before the document opens, so that setup sees the right hardware from the start.
        f->setBiometryAvailable(biometry);
        OLSetupViewController* setup = startSetup();
        EditWindowController* window = f->document->editWindowController();
        QCOMPARE(window->currentScreen(), EditWindowController::Screen::Setup);
        QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::MasterPassword));

        type(setup->passwordField(), LoginFixture::Password);
        type(setup->confirmationField(), LoginFixture::Password);
        QVERIFY(setup->passwordButton()->isEnabled());
        // Attached before the click so that the result cannot be missed. The twenty seconds are an
        // upper limit, since the wait ends as soon as the signal arrives.
        QSignalSpy created(setup, &OLSetupViewController::databaseCreationFinished);
        setup->passwordButton()->click();
        QVERIFY(created.wait(20000));
        QCOMPARE(created.first().first().toBool(), true);

        QCOMPARE(setup->currentStep(), stepAfterPassword);
        QVERIFY(setup->hasDatabaseBeenCreated());
        QVERIFY(QFileInfo::exists(f->databasePath()));
        QVERIFY(DMEntry::count() > 0); // the sample data
        // The application is unlocked as soon as the database exists, although setup still has
        // steps to go.
        QVERIFY(!f->app.locked);
        // Both fields must be emptied after creation, so the master password does not stay in the
        // widgets during the remaining steps.
        QVERIFY(setup->passwordField()->text().isEmpty());
        QVERIFY(setup->confirmationField()->text().isEmpty());

        // Only the biometry row has this extra step. Declining it brings both rows to Statistics,
        // and the rest of the test is common to them.
        if (biometry) {
            setup->disableTouchIDLogin();
            QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::Statistics));
        }
        // enableStatistics() stores the state of the switch, not simply true, so unchecking it
        // first must leave false in the preferences. The step advances either way.
        setup->enableStatisticsSwitch()->setChecked(false);
        setup->enableStatistics();
        QCOMPARE(UserDefaults::standard().value(QStringLiteral("OLAnonymousStatisticsPreference")).toBool(), false);
        QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::PasswordReview));
        setup->enablePasswordReview();
        QCOMPARE(UserDefaults::standard().boolForKey(QStringLiteral("OLPreferenceEnablePwnedDetection")), true);

        QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::Finished));
        QCOMPARE(window->currentScreen(), EditWindowController::Screen::Content);
        QVERIFY(!window->setupNewDatabase());
        QVERIFY(!f->document->categories().isEmpty());
        QVERIFY(!f->app.locked);
    }

    // A pair is valid when both texts are equal and hold more than whitespace. Nothing is trimmed
    // before the comparison: " secret" and "secret" differ by one leading space and are refused,
    // while the inner space of "secret one" is fine.
    void passwordPairRules_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<bool>("valid");
        QTest::newRow("matching") << "secret one"
                                  << "secret one" << true;
        QTest::newRow("blank") << ""
                               << "" << false;
        QTest::newRow("spaces and tabs") << " \t "
                                         << " \t " << false;
        QTest::newRow("leading space only on one") << " secret"
                                                   << "secret" << false;
        QTest::newRow("different") << "secret one"
                                   << "secret two" << false;
    }

    void passwordPairRules() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(bool, valid);
        OLSetupViewController* setup = startSetup();
        // Set, not typed: a typed tab would move the focus.
        setup->passwordField()->setText(password);
        setup->confirmationField()->setText(confirmation);
        setup->controlTextDidChange();
        QCOMPARE(setup->passwordButton()->isEnabled(), valid);
        // The same rule holds with the passwords shown in plain text.
        setup->maskingButton()->setChecked(false);
        QCOMPARE(setup->unmaskedConfirmationField()->text(), confirmation);
        setup->controlTextDidChange();
        QCOMPARE(setup->passwordButton()->isEnabled(), valid);
        // The valid row stops here, because setPassword() would go on to create a database.
        if (valid)
            return;
        // Called directly because the button is disabled for these rows. The method has to check
        // the pair itself and cannot rely on the button's state.
        setup->setPassword();
        QCOMPARE(setup->errorField()->text(), QStringLiteral("Password is not valid, try again"));
        QVERIFY(!setup->errorField()->isHidden());
        // Creation finishes in the background, so the pause gives a wrongly started one time to
        // leave a file behind.
        QTest::qWait(50);
        QVERIFY(!QFileInfo::exists(f->databasePath()));
        QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::MasterPassword));
    }

    void weakPasswordShowsTheStrengthWarning() {
        OLSetupViewController* setup = startSetup();
        // The warning appears from the first field alone; no confirmation has been typed yet.
        type(setup->passwordField(), QStringLiteral("password"));
        QVERIFY(!setup->warningsTextView()->text().isEmpty());
        // An empty password has no strength to warn about, so the earlier text must disappear and
        // not linger.
        setup->passwordField()->clear();
        setup->controlTextDidChange();
        QVERIFY(setup->warningsTextView()->text().isEmpty());
    }

    void failedCreationTakesTheFatalPathNotUnlocked() {
        // The folder "gone" is not created here, so the database file has no place to go and
        // creation fails after a valid password.
        const QString missing = f->dir.filePath(QStringLiteral("gone/keyloft.orlith"));
        // Queued before anything can fail, so the fatal error alert finds an answer.
        f->alerts.addAnswer(0);
        f->openDocument(missing);
        OLSetupViewController* setup = f->document->setupViewController();
        setup->accountTabViewController()->welcomeViewController()->skipButton()->click();
        type(setup->passwordField(), LoginFixture::Password);
        type(setup->confirmationField(), LoginFixture::Password);
        QSignalSpy created(setup, &OLSetupViewController::databaseCreationFinished);
        setup->passwordButton()->click();
        QVERIFY(created.wait(20000));
        QCOMPARE(created.first().first().toBool(), false);
        // Termination may come after the creation signal, so the check is retried until the count
        // reaches one.
        QTRY_COMPARE(f->app.terminations, 1);
        QCOMPARE(f->alerts.answeredTitles(), QStringList{"Keyloft encountered a database error and will close."});
        QVERIFY(f->app.locked);
        QVERIFY(!setup->hasDatabaseBeenCreated());
        // A failed creation must not advance setup or unlock anything, even though the password
        // pair itself was accepted.
        QCOMPARE(setup->currentStep(), unsigned(OLSetupViewController::MasterPassword));
    }

    void emptyPasswordStartsNothing() {
        f->makeDatabase();
        f->openDocument();
        OLLoginViewController* login = f->document->loginViewController();
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);
        // Starts from the plain text field so that the later check can show the change: the click
        // returns to the secure field even though no login follows.
        login->passwordView()->toggleMasking(); // shown in plain text
        login->loginButton()->click();
        QVERIFY(!login->loggingIn());
        QCOMPARE(login->activeMasterPasswordField(), login->passwordView()->securePasswordField());
        QVERIFY(login->loginButton()->isEnabled());
        // Long enough for a login started by mistake to report back; none may.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!f->document->sealbaseManager()->isOpen());
    }

    // Covers a rejected password and the retry after it on the same controller, so the controls
    // and the login state must be fully restored by the failure.
    void wrongPasswordShowsTheErrorAndEnablesTheControls() {
        f->makeDatabase();
        f->openDocument();
        OLLoginViewController* login = f->document->loginViewController();
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);
        type(login->activeMasterPasswordField(), QStringLiteral("not it"));
        login->loginButton()->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(login->loginErrorLabel()->text(), QStringLiteral("Invalid password, please try again"));
        QVERIFY(!login->loginErrorLabel()->isHidden());
        QVERIFY(login->loginButton()->isEnabled());
        QVERIFY(login->activeMasterPasswordField()->isEnabled());
        QVERIFY(!login->loggingIn());
        QVERIFY(f->app.locked);
        QCOMPARE(f->document->editWindowController()->currentScreen(), EditWindowController::Screen::Unlock);

        // The rejected text is selected, so what the user types next replaces it.
        QVERIFY(login->activeMasterPasswordField()->hasSelectedText());
        // The keys are sent without type(), which would set the focus first. The field has to be
        // ready for typing just as the rejection left it.
        QTest::keyClicks(login->activeMasterPasswordField(), LoginFixture::Password);
        login->loginButton()->click();
        QVERIFY(finished.wait(20000));
        // The same spy now holds two signals, false for the first attempt and true for this one,
        // hence last() and not first().
        QCOMPARE(finished.last().first().toBool(), true);
    }

    void rightPasswordOpensInTheBackgroundAndShowsTheContent() {
        f->makeDatabase();
        f->openDocument();
        OLLoginViewController* login = f->document->loginViewController();
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);
        type(login->activeMasterPasswordField(), LoginFixture::Password);
        login->loginButton()->click();
        QVERIFY(login->loggingIn()); // the open runs on a worker thread
        // Checked before the event loop runs again, while the login is still in progress. The
        // disabled button keeps a second click from starting another login.
        QVERIFY(!login->loginButton()->isEnabled());
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), true);
        // Unlocking may follow the finished signal, so this check is retried before the ones that
        // depend on it.
        QTRY_VERIFY(!f->app.locked);
        QVERIFY(f->document->sealbaseManager()->isOpen());
        QCOMPARE(f->document->editWindowController()->currentScreen(), EditWindowController::Screen::Content);
        QVERIFY(login->passwordView()->securePasswordField()->text().isEmpty());
        QVERIFY(!login->loggingIn());
    }

    // A prompt appears only when both settings are on. The first two rows still carry a matching
    // verdict, so a prompt shown by mistake would unlock the database and fail the test. With
    // biometry enabled but not prompting, the focus goes to its button; otherwise it falls to the
    // password field.
    void biometricAutoPrompt_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("autoPrompt");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("focus"); // "password", "biometry" or "unlocked"
        using V = FingerprintVerifier::Verdict;
        QTest::newRow("off") << false << true << int(V::Match) << "password";
        QTest::newRow("auto-prompt off") << true << false << int(V::Match) << "biometry";
        QTest::newRow("prompt and match") << true << true << int(V::Match) << "unlocked";
        QTest::newRow("prompt cancelled") << true << true << int(V::Cancelled) << "password";
    }

    void biometricAutoPrompt() {
        QFETCH(bool, enabled);
        QFETCH(bool, autoPrompt);
        QFETCH(int, verdict);
        QFETCH(QString, focus);
        f->setBiometryAvailable(true);
        f->fingerprint->verdict = FingerprintVerifier::Verdict(verdict);
        // Stored for every row, so a row that does not unlock is held back by its settings or
        // verdict and not by a missing password.
        stageKeyringPassword();
        // The preferences are written before the document opens, so the login screen starts with
        // the values of this row.
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, enabled);
        UserDefaults::standard().setBool(OLTouchIDAutoPromptKey, autoPrompt);
        f->makeDatabase();
        f->openDocument();
        OLLoginViewController* login = f->document->loginViewController();
        QWidget* window = f->document->editWindowController()->window();
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);

        // Stands for the window coming to the front, which is what triggers the automatic prompt.
        login->windowDidBecomeMain();
        if (focus == QLatin1String("unlocked")) {
            QVERIFY(finished.wait(20000));
            QCOMPARE(finished.first().first().toBool(), true);
            QCOMPARE(f->fingerprint->verifications, 1);
            QVERIFY(!login->isManualEntry());
            QCOMPARE(f->document->editWindowController()->currentScreen(), EditWindowController::Screen::Content);
            return;
        }
        // Focus changes and the prompt can be deferred, so pending events are handled before the
        // focus is read.
        QCoreApplication::processEvents();
        QTest::qWait(20);
        // The two branches have different widget types; the cast gives the conditional a common
        // pointer type.
        QWidget* expected = focus == QLatin1String("biometry") ? static_cast<QWidget*>(login->biometryLoginButton())
                                                               : login->activeMasterPasswordField();
        QCOMPARE(window->focusWidget(), expected);
        QCOMPARE(finished.count(), 0);
        // The "off" and "auto-prompt off" rows end here, having never asked for a fingerprint.
        // Only the cancelled row goes on to the repeat prompt.
        if (verdict != int(FingerprintVerifier::Verdict::Cancelled)) {
            QCOMPARE(f->fingerprint->verifications, 0);
            return;
        }
        // A cancelled prompt is offered again once a second has passed.
        QCOMPARE(f->fingerprint->verifications, 1);
        QVERIFY(login->alreadyPromptedForTouchID());
        // After about 0.3 seconds the flag must still be set, which keeps a window that regains
        // focus from prompting again at once. It then has to clear within the next two seconds,
        // and the following activation raises the count from 1 to 2.
        QTest::qWait(300);
        QVERIFY(login->alreadyPromptedForTouchID());
        QTRY_VERIFY_WITH_TIMEOUT(!login->alreadyPromptedForTouchID(), 2000);
        login->windowDidBecomeMain();
        QTRY_COMPARE(f->fingerprint->verifications, 2);
    }

    void forgottenPasswordAlertWhenTheReminderIsDue() {
        f->setBiometryAvailable(true);
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, true);
        UserDefaults::standard().setBool(OLTouchIDAutoPromptKey, true);
        f->makeDatabase();
        f->openDocument();
        OLLoginViewController* login = f->document->loginViewController();
        // The first callback reports the reminder as due, which overrides the automatic prompt
        // although both biometric settings are on. The second does nothing here.
        login->setPasswordReminder([] { return true; }, [] {});
        login->windowDidBecomeMain();
        QTRY_VERIFY(login->loginIsRequestingManualEntry());
        QCOMPARE(f->fingerprint->verifications, 0); // the reminder wants the typed password
        QVERIFY(!login->loginPasswordReminderLabel()->isHidden());

        // While the reminder is due, a wrong password also raises an alert, so its answer is
        // queued before the login starts. The final check expects exactly that one alert.
        f->alerts.addAnswer(1); // "Try Again"
        QSignalSpy finished(login, &OLLoginViewController::loginFinished);
        type(login->activeMasterPasswordField(), QStringLiteral("not it"));
        login->loginButton()->click();
        QVERIFY(finished.wait(20000));
        QCOMPARE(f->alerts.answeredTitles(), QStringList{"Did You Forget Your Password?"});
    }
};

KEYLOFT_TEST_MAIN(TestSetupUnlock)
#include "tst_setup_unlock.moc"
