/*
 * Runs the password challenge sheet against a real test database and records what its result
 * handler receives. Each test opens the sheet on a fresh window, answers it by password, button or
 * scripted fingerprint reader, and then compares the stored status and the number of handler
 * calls. The shared database connection is opened once for the whole run, and after each test it
 * must still be open and usable. Password checks and fingerprint answers are waited for with time
 * limits.
 */
#include "support/ScriptedPrompts.h"
#include "support/ScriptedFingerprintVerifier.h"
#include "support/TestMain.h"
#include "platform/MVBioAuth.h"
#include "support/MemorySecretStore.h"
#include "document/OLAuthorizationChallenge.h"
#include "document/OLAuthorizationChallengeViewController.h"
#include "document/OLAuthorizationChallengeWindowController.h"
#include "controls/OLMaskToggleView.h"
#include "support/TestDatabase.h"
#include "platform/foundation/UserDefaults.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <optional>

namespace {
// The same text encrypts the test database, is typed into the sheet and is stored as the
// fingerprint secret, so the three must stay equal.
const QString Password = QStringLiteral("open sesame 42");
}

class TestChallenge : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<QWidget> m_window;
    // Empty until the handler has run, which keeps "no answer yet" apart from every status value.
    std::optional<int> m_status;
    // Counted as well as the status, so that a handler called twice, or called for a rejected
    // password, is noticed.
    int m_calls = 0;
    ScriptedPrompts m_alerts;

    // Opens the sheet on the current test's window. The handler writes into this object's members,
    // which init() resets before each test.
    OLAuthorizationChallengeWindowController* challenge() {
        return OLAuthorizationChallenge::authorizationChallengeFromWindow(
            m_window.get(), QStringLiteral("Export needs your password."), [this](const MVAuthorizationResult& r) {
                m_status = r.status();
                ++m_calls;
            });
    }

    // Fills whichever field is active and presses Return in it, so the password is submitted from
    // the keyboard and not by a direct call to the controller.
    void type(OLAuthorizationChallengeWindowController* c, const QString& text) {
        QLineEdit* field = c->contentViewController()->maskToggleView()->activeTextField();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString path = makeTestDatabase(m_dir, Password);
        QVERIFY(!path.isEmpty());
        // The shared connection is open, as while unlocked; the challenge must leave it be.
        SealbaseManager* shared = SealbaseManager::sharedManager();
        shared->setDatabasePath(path);
        QVERIFY(shared->openKeyloftDatabaseWithPassword(Password));
        Prompts::install(&m_alerts);
    }

    // The prompts object is a member of this class, so it is uninstalled before it goes away with
    // the test object.
    void cleanupTestCase() { Prompts::install(nullptr); }

    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->show();
        m_status.reset();
        m_calls = 0;
        // Fingerprint use is off by default, so that the password tests start no fingerprint
        // check; the biometric test turns it on itself.
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, false);
    }

    // The window goes first, so the checks also cover what closing it does. The query shows that
    // the connection still answers, beyond merely reporting itself open.
    void cleanup() {
        m_window.reset();
        SealbaseManager* shared = SealbaseManager::sharedManager();
        QVERIFY(shared->isOpen());
        QCOMPARE(shared->cachedPassword().toString(), Password);
        QVERIFY(shared->scalar(QStringLiteral("SELECT count(*) FROM preferences")).isValid());
    }

    void wrongPasswordsKeepTheSheetAndTheRightOneAuthorises() {
        OLAuthorizationChallengeWindowController* c = challenge();
        // The guarded pointer becomes null once the dialog is deleted, which the last line of this
        // test waits for.
        QPointer<QDialog> sheet = c->window();
        OLAuthorizationChallengeViewController* content = c->contentViewController();
        QCOMPARE(content->textPrompt()->text(), QStringLiteral("Export needs your password."));
        QVERIFY(sheet->isVisible());
        QVERIFY(content->errorLabel()->isHidden());

        // One wrong password is the beginning of the right one, the other is empty. Both must be
        // refused in the same way, and the second attempt also shows that the sheet can be used
        // again after a failure.
        for (const QString& wrong : {QStringLiteral("open sesame"), QString()}) {
            QSignalSpy rejected(content, &OLAuthorizationChallengeViewController::passwordRejected);
            type(c, wrong);
            // wait() counts just the signals that arrive after it has started, so the rejection
            // has to come through the event loop and not from within the key press.
            QVERIFY(rejected.wait(5000));
            QVERIFY(!content->errorLabel()->isHidden());
            QVERIFY(content->spinner()->isHidden());
            QVERIFY(sheet->isVisible());
            // A wrong password is no final answer: the handler stays uncalled and the sheet
            // remains open for another try.
            QCOMPARE(m_calls, 0);
        }

        type(c, Password);
        QVERIFY(QTest::qWaitFor([&] { return m_calls == 1; }, 5000));
        QCOMPARE(*m_status, int(MVAuthorizationResult::Success));
        QVERIFY(QTest::qWaitFor([&] { return sheet.isNull(); }, 2000));
    }

    void cancelGivesStatusTwo() {
        OLAuthorizationChallengeWindowController* c = challenge();
        QTest::mouseClick(c->contentViewController()->cancelButton(), Qt::LeftButton);
        // Nothing is waited for here: the handler must have run by the time the click returns.
        QCOMPARE(m_calls, 1);
        QCOMPARE(*m_status, int(MVAuthorizationResult::Cancelled));
    }

    // The verdict is passed as an int and cast back in the test, so the enum needs no metatype
    // registration.
    void biometricPrompt_data() {
        QTest::addColumn<int>("verdict");
        QTest::addColumn<bool>("authorised");
        QTest::newRow("finger matches") << int(FingerprintVerifier::Verdict::Match) << true;
        QTest::newRow("prompt cancelled") << int(FingerprintVerifier::Verdict::Cancelled) << false;
    }

    void biometricPrompt() {
        QFETCH(int, verdict);
        QFETCH(bool, authorised);
        auto store = std::make_shared<MemorySecretStore>();
        auto reader = std::make_shared<ScriptedFingerprintVerifier>();
        reader->verdict = FingerprintVerifier::Verdict(verdict);
        MVBioAuthConfiguration& bio = MVBioAuthConfiguration::sharedConfiguration();
        bio.setSecretStore(store);
        bio.setFingerprintVerifier(reader);
        // The store reports completion through a callback. The challenge is opened only after
        // that, so that the secret is already there when the fingerprint matches.
        bool written = false;
        store->writeSecret(OLTouchIDKeychainAccountName, SecureBytes::fromString(Password),
                           [&](int) { written = true; });
        QVERIFY(QTest::qWaitFor([&] { return written; }, 2000));
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, true);

        OLAuthorizationChallengeWindowController* c = challenge();
        QPointer<QDialog> sheet = c->window();
        // The reader is asked once without any click or key press; opening the sheet is enough.
        QVERIFY(QTest::qWaitFor([&] { return reader->verifications == 1; }, 2000));
        if (authorised) {
            QVERIFY(QTest::qWaitFor([&] { return m_calls == 1; }, 5000));
            QCOMPARE(*m_status, int(MVAuthorizationResult::Success));
            QVERIFY(c == nullptr || sheet.isNull() || !sheet->isVisible());
        } else {
            // A wrong result might arrive late, so some time passes before the test concludes that
            // none came. Cancelling the fingerprint prompt leaves the sheet open for the password
            // and raises no alert.
            QTest::qWait(100);
            QCOMPARE(m_calls, 0);
            QVERIFY(sheet->isVisible());
            QVERIFY(m_alerts.answeredTitles().isEmpty());
            // Rejecting the dialog itself must report the same status as its Cancel button.
            sheet->reject();
            QCOMPARE(*m_status, int(MVAuthorizationResult::Cancelled));
        }
        // The configuration is shared by the whole process, so the scripted store and reader are
        // taken out again before the next test.
        bio.setSecretStore(nullptr);
        bio.setFingerprintVerifier(nullptr);
    }
};

KEYLOFT_TEST_MAIN(TestChallenge)
#include "tst_challenge.moc"
