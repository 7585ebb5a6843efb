// The helper agent's getting-started window, the Rearview window, the panel's fingerprint unlock and the
// background open of the database that the unlock screens share.
#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DMSql.h"
#include "platform/bioauth/FingerprintVerifier.h"
#include "support/ScriptedFingerprintVerifier.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "support/MemorySecretStore.h"
#include "quickaccess/MVOGettingStartedWindowController.h"
#include "platform/foundation/NotificationCenter.h"
#include "quickaccess/OLDatabaseUnlock.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "quickaccess/OLRearviewWindowController.h"
#include "QuickAccessFixture.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMovie>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QThreadPool>

namespace {
// Holds the lock state as a bare flag. Setting it posts no notification, so a test that wants the
// windows to react to locking has to post the notification itself.
class LockState final : public ApplicationDelegate {
public:
    bool locked = true;
    bool isLocked() const override { return locked; }
    void setIsLocked(bool on) override { locked = on; }
    void terminate() override {}
};

// Counts the logins that the panel reports, so a test can tell one report from none or from
// several.
class PanelDelegate final : public OLHotKeyPanelControllerDelegate {
public:
    int logins = 0;
    void loginFromHotKeyPanelController(OLHotKeyPanelController*) override { ++logins; }
};
} // namespace

class TestQuickAccessWindows : public QObject {
    Q_OBJECT
private slots:
    // The delegate must be set before a test builds a window. The database is shared by the tests,
    // so entries made in one are still there in the next.
    void initTestCase() {
        ApplicationDelegate::setShared(&m_app);
        QVERIFY(m_database.create());
    }
    // m_app is a member of this object, so the shared pointer is cleared before the object goes.
    void cleanupTestCase() { ApplicationDelegate::setShared(nullptr); }

    void gettingStartedFollowsTheLockAndEnablesTheAgent() {
        m_app.locked = true;
        UserDefaults::standard().setBool(QStringLiteral("OLPreferenceLaunchAtLoginKey"), true);
        MVOGettingStartedWindowController controller;
        QList<bool> launches;
        // Records what the check box asks for, so the test can compare the calls.
        controller.setLaunchAtLogin([&launches](bool on) { launches << on; });
        controller.showWindow();
        auto* box = controller.window()->findChild<QCheckBox*>(QStringLiteral("preferenceButton"));
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());
        QCOMPARE(box->toolTip(), QStringLiteral("Unlock Keyloft to enable Sidewick"));
        QVERIFY(controller.movie()->isValid());
        QVERIFY(controller.movie()->frameCount() > 1);
        QCOMPARE(controller.movie()->state(), QMovie::Running);
        TestSupport::saveScreenshot(controller.window(), QStringLiteral("quickaccess-gettingstarted.png"));

        // m_app.locked stays true here, so it is the notification that enables the box, not a new
        // look at isLocked().
        NotificationCenter::defaultCenter().post(QStringLiteral("OLApplicationDidUnlockNotification"));
        QVERIFY(box->isEnabled());
        QVERIFY(box->toolTip().isEmpty());
        // A click on a box that already shows the agent enabled still enables it, then closes.
        box->click();
        // A click on a checked box would normally switch it off, yet the handler has to receive
        // true, and only once.
        QCOMPARE(launches, QList<bool>{true});
        QTRY_VERIFY(!controller.window()->isVisible());
        NotificationCenter::defaultCenter().post(QStringLiteral("OLApplicationWillLockNotification"));
        QVERIFY(!box->isEnabled());
    }

    // The row counts below hold only while no other ordinary entries exist, so this test has to
    // run before lockEmptiesThePanel(), which adds one.
    void rearviewListsOrdinaryEntriesOldestUpdateFirst() {
        const DMEntryPtr newer = QuickAccessDatabase::makeEntry(QStringLiteral("Newer"), {});
        const DMEntryPtr older = QuickAccessDatabase::makeEntry(QStringLiteral("Older"), {});
        const DMEntryPtr note = QuickAccessDatabase::makeEntry(QStringLiteral("A note"), {}, DMEntry::EntryTypeNote);
        // The times are written with SQL after the entries are made, so the order rests on fixed
        // dates and not on how fast the test runs.
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = ? WHERE id = ?"),
                    {QStringLiteral("2020-01-01 10:00:00"), older->key()});
        // The note gets the oldest date of the three. If notes were not left out, it would come
        // first in the list.
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = ? WHERE id = ?"),
                    {QStringLiteral("2019-01-01 10:00:00"), note->key()});
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = ? WHERE id = ?"),
                    {QStringLiteral("2024-05-01 10:00:00"), newer->key()});

        OLRearviewWindowController controller;
        QStringList selected;
        controller.setSelectEntryHandler([&selected](const QString& guid) { selected << guid; });
        controller.showWindow();
        QStringList names;
        for (const DMEntryPtr& entry : controller.entries())
            names << entry->name();
        QCOMPARE(names, (QStringList{QStringLiteral("Older"), QStringLiteral("Newer")}));
        auto* table = controller.window()->findChild<QTableView*>(QStringLiteral("tableView"));
        QCOMPARE(table->model()->rowCount(), 2);
        QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("Older"));
        TestSupport::saveScreenshot(controller.window(), QStringLiteral("quickaccess-rearview.png"));

        // The list has two rows, so row 5 must be ignored and no entry reported.
        controller.doubleClickEntry(5); // below the last row
        QVERIFY(selected.isEmpty());
        // Return acts on the current row: row 1 is "Newer", whose key the handler receives.
        table->setCurrentIndex(table->model()->index(1, 0));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(selected, QStringList{newer->key()});

        // A snapshot: a later entry shows only when the list is fetched again.
        QuickAccessDatabase::makeEntry(QStringLiteral("Latest"), {});
        QCOMPARE(table->model()->rowCount(), 2);
        controller.loadData();
        QCOMPARE(table->model()->rowCount(), 3);
    }

    // The verdict travels as an int, so the enum needn't be known to Qt's meta-type system.
    void fingerprintUnlocksThePanelLikeThePassword_data() {
        QTest::addColumn<int>("verdict");
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("matching finger") << int(FingerprintVerifier::Verdict::Match) << true;
        QTest::newRow("cancelled") << int(FingerprintVerifier::Verdict::Cancelled) << false;
        QTest::newRow("other finger") << int(FingerprintVerifier::Verdict::NoMatch) << false;
    }
    void fingerprintUnlocksThePanelLikeThePassword() {
        QFETCH(int, verdict);
        QFETCH(bool, unlocked);
        // The store and the verifier live in memory and go into the shared configuration, so no
        // real keyring or fingerprint reader takes part. The verifier answers with the verdict of
        // the row.
        auto store = std::make_shared<MemorySecretStore>();
        auto fingerprint = std::make_shared<ScriptedFingerprintVerifier>();
        fingerprint->verdict = FingerprintVerifier::Verdict(verdict);
        MVBioAuthConfiguration::sharedConfiguration().setSecretStore(store);
        MVBioAuthConfiguration::sharedConfiguration().setFingerprintVerifier(fingerprint);
        bool written = false;
        // The result arrives through a callback, where status 0 means success. The test waits for
        // it, since the panel needs the stored password to open the database.
        store->writeSecret(OLTouchIDKeychainAccountName, SecureBytes::fromString(QuickAccessDatabase::Password),
                           [&written](int status) { written = status == 0; });
        QTRY_VERIFY(written);
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, true);
        // The panel must find the database closed, or it would have no reason to ask for a finger.
        SealbaseManager::sharedManager()->reallyCloseDatabase();

        OLHotKeyPanelController panel;
        PanelDelegate delegate;
        panel.setDelegate(&delegate);
        panel.showWindow();
        // Showing the window is enough to start the check; no button is pressed.
        QTRY_COMPARE(fingerprint->verifications, 1);
        QCOMPARE(fingerprint->lastPrompt, QStringLiteral("Authenticate to access Sidewick"));
        if (unlocked) {
            // A match opens the database with the stored password, moves the panel on to its
            // results and reports the login once.
            QTRY_COMPARE(panel.currentView(), OLHotKeyPanelController::ContentView::Results);
            QVERIFY(SealbaseManager::sharedManager()->isDatabaseUnlocked());
            QCOMPARE(delegate.logins, 1);
        } else {
            // There is no event to wait for when nothing should happen, so a fixed time is given
            // in which a wrong unlock would show itself.
            QTest::qWait(200);
            QCOMPARE(panel.currentView(), OLHotKeyPanelController::ContentView::Login);
            QVERIFY(!SealbaseManager::sharedManager()->isDatabaseUnlocked());
            QCOMPARE(delegate.logins, 0);
            QVERIFY(QuickAccessDatabase::unlock());
        }
        // Showing the panel again while the login view is current starts no second prompt.
        if (!unlocked) {
            // The database was opened behind the panel's back above and is closed again here, so
            // the second showing meets the same conditions as the first while the panel still
            // shows its login view.
            SealbaseManager::sharedManager()->reallyCloseDatabase();
            panel.showWindow();
            QTest::qWait(100);
            QCOMPARE(fingerprint->verifications, 1);
            QVERIFY(QuickAccessDatabase::unlock());
        }
        // The setting is stored in the shared defaults, so left on it would make the panel of the
        // next test ask for a finger too.
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, false);
        panel.close();
    }

    void lockEmptiesThePanel() {
        QuickAccessDatabase::makeEntry(
            QStringLiteral("Mail"), {{QStringLiteral("Password"), int(DMModePasswordMode), QStringLiteral("secret")}});
        OLHotKeyPanelController panel;
        panel.showWindow();
        auto* search = panel.window()->findChild<QLineEdit*>(QStringLiteral("searchField"));
        QTest::keyClicks(search, QStringLiteral("mail"));
        QCOMPARE(panel.searchResults().size(), 1);
        // This field belongs to the login view, which isn't showing now. Text left in it must be
        // wiped all the same.
        auto* password = panel.window()->findChild<QLineEdit*>(QStringLiteral("passwordField"));
        password->setText(QStringLiteral("half typed"));
        // The checks below don't wait, so the panel has to hide and empty itself before post()
        // returns.
        NotificationCenter::defaultCenter().post(QStringLiteral("OLApplicationWillLockNotification"));
        QVERIFY(!panel.window()->isVisible());
        QCOMPARE(panel.currentView(), OLHotKeyPanelController::ContentView::Login);
        QVERIFY(panel.searchResults().isEmpty());
        QVERIFY(search->text().isEmpty());
        QVERIFY(password->text().isEmpty());
        // The list's model is checked apart from searchResults(), as rows left in it would still
        // show the entry's name.
        QCOMPARE(panel.window()->findChild<QListView*>(QStringLiteral("entriesTableView"))->model()->rowCount(), 0);
    }

    // The answer comes on the main thread while its receiver lives, and not at all once it is gone;
    // the attempt runs either way. Last, as it closes the database and opens it again.
    void backgroundOpenAnswersOnTheMainThreadWhileItsReceiverLives_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("receiverKept");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right password") << QuickAccessDatabase::Password << true << true;
        QTest::newRow("wrong password") << QStringLiteral("wrong") << true << false;
        QTest::newRow("receiver gone") << QuickAccessDatabase::Password << false << true;
    }
    void backgroundOpenAnswersOnTheMainThreadWhileItsReceiverLives() {
        QFETCH(QString, password);
        QFETCH(bool, receiverKept);
        QFETCH(bool, opens);
        SealbaseManager* manager = SealbaseManager::sharedManager();
        manager->reallyCloseDatabase();
        auto receiver = std::make_unique<QObject>();
        int answers = 0;
        // Starts as the opposite of what is expected, so the comparison can't pass by its starting
        // value.
        bool opened = !opens;
        bool onMainThread = false;
        // The callback refers to local variables, so the test must not end while an answer could
        // still come; the waits below see to that.
        OLDatabaseUnlock::openInBackground(manager, password, receiver.get(), [&](bool result) {
            ++answers;
            opened = result;
            onMainThread = QThread::currentThread() == qApp->thread();
        });
        // The receiver goes while the attempt may still be running. The event loop hasn't run
        // since the call, so an answer queued for the main thread can't have been delivered yet.
        if (!receiverKept)
            receiver.reset();
        // Waits up to 20 s for the worker without running the event loop. An answer queued for the
        // main thread therefore arrives only in the waits below.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        // In the row without a receiver the database must be open as well: dropping the receiver
        // cancels the answer, not the attempt.
        QCOMPARE(manager->isDatabaseUnlocked(), opens);
        if (receiverKept) {
            QTRY_COMPARE(answers, 1);
            QCOMPARE(opened, opens);
            QVERIFY(onMainThread);
        } else {
            QTest::qWait(100);
            QCOMPARE(answers, 0);
        }
        // The wrong password leaves the database closed, so it is opened again for whatever runs
        // next.
        if (!manager->isDatabaseUnlocked())
            QVERIFY(QuickAccessDatabase::unlock());
    }

private:
    LockState m_app;
    QuickAccessDatabase m_database;
};

KEYLOFT_TEST_MAIN(TestQuickAccessWindows)
#include "tst_quickaccesswindows.moc"
