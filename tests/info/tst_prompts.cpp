// The prompts after an unlock on a fake clock, the message service against a server on
// 127.0.0.1, and the Help button of every alert that names a help key.
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "platform/foundation/Error.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpServer.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/corekeyloft/ui/OLAlertHelpDelegate.h"
#include "info/OLPostLoginPromptChain.h"
#include "info/OLPostLoginPromptHost.h"
#include "platform/corekeyloft/RemoteMessageService.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Spelled out here because the scripted sheet answers write these settings themselves. The flag
// alone keeps the upgrade sheet away for good; the flag together with a remind date lets it return
// when that date falls due.
const QString UpgradePromptKey = "OLKeyloftCloudUpgradePromptKey";
const QString UpgradeRemindKey = "OLKeyloftCloudUpgradeRemindMeLaterDateKey";

// Records what the chain asked for; the upgrade sheet's answer is scripted.
class FakeHost final : public OLPostLoginPromptHost {
public:
    QWidget* mainWindow() const override { return window; }
    // Answers true at most once for each time the field is set, because reading the link also uses
    // it up. A second unlock with the same host would then move on to the ordinary prompts.
    bool useMagicLinkTokenToSignInToKFIfAvailable() override {
        const bool had = signInLink;
        signInLink = false;
        return had;
    }
    bool isKeyloftCloudAvailable() const override { return cloud; }
    // The call is recorded before the answer runs, and the answer runs before this returns, so the
    // settings it writes are in place by the time the chain regains control.
    void promptForKeyloftCloudUpgrade() override {
        calls << "upgradeSheet";
        if (upgradeAnswer)
            upgradeAnswer();
    }
    bool canBackupSyncKey() const override { return syncKey; }
    void promptToBackupSyncKey() override { calls << "syncKeyBackup"; }
    void showReleaseNotesWindow() override { calls << "releaseNotes"; }
    bool canUpdateSidewickAgentScript() const override { return agent; }
    void promptToUpdateSidewickAgentScript() override { calls << "agentScript"; }
    unsigned buildVariant() const override { return variant; }
    // The message text becomes part of the recorded call, so a test that compares calls also pins
    // the exact wording, here and in the finishing call.
    void showProgressSheetWithMessage(const QString& m) override { calls << "progress:" + m; }
    void finishProgressSheetWithMessage(const QString& m) override { calls << "finished:" + m; }
    void dismissProgressSheet() override { calls << "dismissed"; }

    QWidget* window = nullptr;
    // By default the cloud and the sync key are available, so a test that wants a lower prompt to
    // get its turn must switch them off or settle their settings first.
    bool signInLink = false, cloud = true, syncKey = true, agent = false;
    unsigned variant = 1;
    std::function<void()> upgradeAnswer;
    // Names of the requests in the order they came. unlock() empties the list at its start, while
    // tests that build a chain themselves start with a fresh host.
    QStringList calls;
};

// An old-format backup (a plain SQLite file), or one of this version's sealed backups.
void writeBackup(const QString& path, bool obsolete) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Both headers are 16 bytes long, so the two kinds of file differ in content and not in size:
    // 16 + 64 = 80 bytes each. The length is passed for the SQLite header because it ends in a NUL
    // byte, which a plain C string conversion would drop.
    file.write(obsolete ? QByteArray("SQLite format 3\0", 16) : QByteArray("Keyloft Sealbase"));
    file.write(QByteArray(64, '\x01'));
}

} // namespace

// Each test gets its own settings file, clock and URL recorder from init(), and most then drive a
// chain against a FakeHost. The outcome is read from three places: the host's calls, the alerts
// that ScriptedPrompts answered, and the flags posted in the login-complete notification. The
// message service, the URL handler and the help delegate are shared by the whole process, so their
// state has to be set up and put back around a test.
class TestPrompts : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Backed by a file inside m_dir. Being declared after the directory, it is destroyed before it
    // when the test object goes away.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<FakeClock> m_clock;
    // Owned by the test: created in init() and deleted in cleanup(). The shared URL handler is
    // only handed the pointer.
    RecordingURLOpener* m_opener = nullptr;
    // One promptShown flag for each login-complete notification, in order. True means the unlock
    // had something to show.
    QList<bool> m_posted;

    // One unlock: the chain, then its queued prompts and the message service's answer.
    QStringList unlock(FakeHost& host) {
        // Clearing first makes the returned list cover this unlock only, so one host can be used
        // for a whole series of unlocks.
        host.calls.clear();
        OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
        chain.postLoginInteractiveUpgrades();
        // Prompts are queued and not shown from within postLoginInteractiveUpgrades(), so the
        // event loop has to run while the chain is still alive. The chain is destroyed on return,
        // and anything it has not shown by then is lost.
        QTest::qWait(5);
        QCoreApplication::processEvents();
        return host.calls;
    }
    // A day is exactly 24 hours of clock time. The clock is moved only by such calls, which lets
    // tests compare reminder dates for equality.
    void advanceDays(int days) { m_clock->advance(std::chrono::hours(24 * days)); }

private slots:
    void initTestCase() {
        // Points Qt's standard locations at test directories, so a run does not touch the user's
        // own configuration.
        QStandardPaths::setTestModeEnabled(true);
        // The build number is shared by all chains. Tests rely on 200: a stored 150 makes release
        // notes due, a stored 200 does not.
        OLPostLoginPromptChain::setCurrentBuildNumberForTesting(200);
        // Registered once for the whole run, so it hears the notifications of every test. init()
        // empties m_posted to keep one test's flags out of the next.
        NotificationCenter::defaultCenter().addObserver(
            "EWCPostLoginCompleteNotificationName", nullptr, this,
            [this](const Notification& n) { m_posted << n.userInfo.value("promptShown").toBool(); });
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_defaults = std::make_unique<UserDefaults>(m_dir->filePath("Keyloft.conf"));
        // A fixed date and time make every reminder in the tests reproducible, whatever day they
        // run on.
        m_clock = std::make_unique<FakeClock>(std::chrono::milliseconds(0), QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        m_posted.clear();
        m_opener = new RecordingURLOpener;
        MVBundledURLHandler::sharedHandler().setOpener(m_opener);
    }
    void cleanup() {
        // The handler must let go of the recorder before it is deleted, or it would keep a
        // dangling pointer until the next init().
        MVBundledURLHandler::sharedHandler().setOpener(nullptr);
        delete m_opener;
        // These two settings live in the standard defaults and not in m_defaults, so a new
        // settings file does not reset them. Qt runs cleanup() after each data row too: without
        // it, the id m1 stored by the "good" row would still count as viewed, and later rows with
        // the same id would show nothing for the wrong reason.
        UserDefaults::standard().removeObject(RemoteMessageService::addressKey());
        UserDefaults::standard().removeObject(RemoteMessageService::viewedMessagesKey());
    }

    void newUserSeesNothingAtTheFirstUnlock() {
        FakeHost host;
        m_defaults->setBool(UpgradePromptKey, true); // set when the database was created
        QCOMPARE(unlock(host), QStringList());
        QCOMPARE(m_posted, QList<bool>{false});
        // The build is stored, so the notes come with the next build only.
        QCOMPARE(m_defaults->integerForKey("OLLastHighlightBuildNumberKey"), 200);
        QCOMPARE(unlock(host), QStringList());
        // Raising the build from 200 to 201 makes the notes due once; the unlock after that finds
        // 201 stored and stays quiet.
        OLPostLoginPromptChain::setCurrentBuildNumberForTesting(201);
        QCOMPARE(unlock(host), QStringList{"releaseNotes"});
        QCOMPARE(unlock(host), QStringList());
        // Puts back the shared build number that the other tests expect.
        OLPostLoginPromptChain::setCurrentBuildNumberForTesting(200);
        QCOMPARE(m_posted, (QList<bool>{false, false, true, false}));
    }

    // An existing user's unlocks over three weeks: one prompt at a time, in order of
    // priority, each coming back only when its reminder falls due.
    void chainAcrossUnlocks() {
        ScriptedPrompts alerts; // answers by title
        Prompts::install(&alerts);
        alerts.answerByTitle("Keyloft Upgrade Cleanup", 1); // Cancel
        QTemporaryDir backups;
        writeBackup(backups.filePath("Keyloft 3 backup.db"), true);
        writeBackup(backups.filePath(".hidden.db"), true);
        FakeHost host;
        host.upgradeAnswer = [this] { // Remind Me Later
            m_defaults->setBool(UpgradePromptKey, true);
            m_defaults->setValue(UpgradeRemindKey, m_clock->currentDateTime().addDays(7));
        };
        m_defaults->setValue("OLBackupPathPreferenceKey", backups.path());
        m_defaults->setInteger("OLLastHighlightBuildNumberKey", 150);
        // Already a minute overdue at the first unlock, yet it is shown only on day 1. That proves
        // the order of priority, since the upgrade sheet and the old backups take the first two
        // turns.
        m_defaults->setValue("OLBackupSyncKeyReminderDateKey", m_clock->currentDateTime().addSecs(-60));
        // This and the next setting prepare the agent script prompt. With host.agent still false
        // it must be passed over, which day 3 checks before switching it on.
        m_defaults->setInteger("OLAgentVersionNumberKey", 2);
        m_defaults->setBool("OLPreferenceLaunchAtLoginKey", true);

        // Day 0: the upgrade sheet wins over everything else.
        QCOMPARE(unlock(host), QStringList{"upgradeSheet"});
        // Day 0 again: the old backups, prompted once; Cancel sets a reminder 14 days on.
        QCOMPARE(unlock(host), QStringList());
        QCOMPARE(alerts.answeredAlerts().size(), 1);
        QVERIFY(m_defaults->boolForKey("OLUpgradePromptedToRemoveBackupsKey"));
        // Exact equality works because the reminder is computed from the fake clock, which stands
        // still during the unlock.
        QCOMPARE(m_defaults->value("OLRemoveOldBackupsReminderDateKey").toDateTime(),
                 m_clock->currentDateTime().addDays(14));
        // Day 1: the sync-key reminder is due; its next date is 14 days on.
        advanceDays(1);
        QCOMPARE(unlock(host), QStringList{"syncKeyBackup"});
        QCOMPARE(m_defaults->value("OLBackupSyncKeyReminderDateKey").toDateTime(),
                 m_clock->currentDateTime().addDays(14));
        // Day 2: the release notes of the new build, then never again for it.
        advanceDays(1);
        QCOMPARE(unlock(host), QStringList{"releaseNotes"});
        QCOMPARE(m_defaults->integerForKey("OLLastHighlightBuildNumberKey"), 200);
        // Day 3: the helper agent's script would be next, but it cannot be updated here yet.
        advanceDays(1);
        QCOMPARE(unlock(host), QStringList());
        host.agent = true;
        QCOMPARE(unlock(host), QStringList{"agentScript"});
        host.agent = false;
        // Day 6 (the remind date is still a day away): nothing.
        advanceDays(3);
        QCOMPARE(unlock(host), QStringList());
        // Day 7, an hour before the remind moment: due within its day, the date removed first.
        m_clock->advance(std::chrono::hours(23));
        // This answer sets the flag but no new date, so the sheet must not come back in the weeks
        // that follow.
        host.upgradeAnswer = [this] { m_defaults->setBool(UpgradePromptKey, true); }; // Cancel
        QCOMPARE(unlock(host), QStringList{"upgradeSheet"});
        QVERIFY(!m_defaults->hasStoredValue(UpgradeRemindKey));
        // Day 14: the old backups' reminder is due; Cancel with the check box ends them for good.
        advanceDays(7);
        // From here on the scripted alerts are answered with the check box ticked, which is what
        // turns Cancel from a postponement into a lasting refusal.
        alerts.setTicksSuppression(true);
        QCOMPARE(unlock(host), QStringList());
        QCOMPARE(alerts.answeredAlerts().size(), 2);
        QVERIFY(m_defaults->boolForKey("OLRemoveOldBackupsSuppressAlertKey"));
        // Day 15 onwards: the sync-key reminder comes back at its date, and nothing else does.
        for (int day = 0; day < 30; ++day) {
            advanceDays(1);
            const QStringList shown = unlock(host);
            QVERIFY(shown.isEmpty() || shown == QStringList{"syncKeyBackup"});
        }
        QCOMPARE(alerts.answeredAlerts().size(), 2);
        // Nine unlocks above and thirty in the loop: every unlock posts exactly one notification,
        // whether or not it showed something.
        QCOMPARE(m_posted.size(), 39);
        // The old-backup prompt on the second unlock counts as shown although the host recorded no
        // call for it, because it goes through an alert. The fifth flag is day 3, when the agent
        // script could not be updated.
        QCOMPARE(m_posted.mid(0, 5), (QList<bool>{true, true, true, true, false}));
    }

    void currentBackupsAreNeverObsolete() {
        QTemporaryDir backups;
        writeBackup(backups.filePath("Keyloft Backup 2026-03-01.db"), false);
        writeBackup(backups.filePath("empty.db"), false);
        // Creates a file of no bytes at all, too short to hold any header. The one named empty.db
        // holds the sealed header and 64 more bytes.
        QFile(backups.filePath("zero.db")).open(QIODevice::WriteOnly);
        m_defaults->setValue("OLBackupPathPreferenceKey", backups.path());
        FakeHost host;
        OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
        QVERIFY(!chain.oldBackupsPresent());
        writeBackup(backups.filePath("old.db"), true);
        // The same chain object changes its answer once an old file appears, so the folder has to
        // be looked at on each call and the result must not be cached.
        QVERIFY(chain.oldBackupsPresent());
    }

    void featuresThatDoNotExistArePassedOver() {
        FakeHost host;
        host.cloud = false;
        host.syncKey = false;
        host.variant = 2; // a store build: there is no store rating request here
        m_defaults->setInteger("OLLastHighlightBuildNumberKey", 200);
        // Three days overdue, so only the missing sync key can keep this prompt away. The stored
        // build equals the current one, which rules out the release notes.
        m_defaults->setValue("OLBackupSyncKeyReminderDateKey", m_clock->currentDateTime().addDays(-3));
        QCOMPARE(unlock(host), QStringList());
        QCOMPARE(m_posted, QList<bool>{false});
    }

    void aChainThatWentShowsNothingMore() {
        FakeHost host;
        m_defaults->setInteger("OLLastHighlightBuildNumberKey", 150);
        {
            OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
            // True is returned as soon as a prompt has been chosen, before it is shown. The chain
            // then goes out of scope before the event loop runs, and the queued prompt must go
            // with it and not reach the host.
            QVERIFY(chain.postLoginInteractiveUpgrades());
        }
        QTest::qWait(5);
        QVERIFY(host.calls.isEmpty());
    }

    void signInLinkComesFirst() {
        FakeHost host;
        host.signInLink = true;
        OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
        QVERIFY(chain.postLoginInteractiveUpgrades());
        // The upgrade sheet would be due here as well, since the cloud is available and its flag
        // is not set. The link takes the turn, so no other prompt step is reached, while the
        // remote message is still asked for.
        QCOMPARE(chain.steps(), (QStringList{"signInLink", "remoteMessage"}));
        QTest::qWait(5);
        QVERIFY(host.calls.isEmpty());
    }

    void removingOldBackups() {
        ScriptedPrompts alerts; // answers by title
        Prompts::install(&alerts);
        alerts.answerByTitle("Keyloft Upgrade Cleanup", 0);
        QTemporaryDir backups;
        // All four files get the old header, keep.txt included. It must survive because of its
        // extension, so content alone does not mark a file for removal.
        for (const char* name : {"a.db", "b.db", "c.db", "keep.txt"})
            writeBackup(backups.filePath(name), true);
        // This version's own backups stay, whatever their name.
        writeBackup(backups.filePath("Keyloft Backup 2026-03-01.db"), false);
        FakeHost host;
        // Without this the upgrade sheet would win the unlock and the cleanup alert would not come
        // up.
        host.cloud = false;
        m_defaults->setValue("OLBackupPathPreferenceKey", backups.path());
        unlock(host);
        // Polled, so the test does not depend on the removal finishing within the short wait in
        // unlock(). The count is three: a.db, b.db and c.db.
        QTRY_COMPARE(host.calls,
                     (QStringList{"progress:Removing obselete backups...", "finished:Removed 3 obselete backups"}));
        // QDir sorts names without regard to case by default, which puts keep.txt before the
        // Keyloft file.
        QCOMPARE(QDir(backups.path()).entryList(QDir::Files),
                 (QStringList{"keep.txt", "Keyloft Backup 2026-03-01.db"}));
        // Once the old backups are gone the stored folder is dropped too, so a later unlock has no
        // old path to look in.
        QVERIFY(!m_defaults->hasStoredValue("OLBackupPathPreferenceKey"));
    }

    // The message service: what it answers and what the user sees.

    void remoteMessageService_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        const QByteArray good =
            "{\"id\":\"m1\",\"platforms\":[\"linux\"],\"title\":{\"en\":\"<b>Notice</b>\"},"
            "\"message\":{\"en\":\"<img src=x>Read me\"},\"url\":\"https://keyloft.example.org/n\"}";
        QTest::newRow("good") << 200 << good << true;
        // Trailing spaces keep the JSON valid, so only the size of the answer, more than 70 KB,
        // can cause the refusal.
        QTest::newRow("oversized") << 200 << QByteArray(good).append(QByteArray(70 * 1024, ' ')) << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>hello</html>") << false;
        QTest::newRow("no platforms") << 200 << QByteArray("{\"id\":\"m1\",\"title\":{\"en\":\"x\"}}") << false;
        // A text of the wrong type must make the service refuse the whole message, and not show it
        // with that text left out.
        QTest::newRow("text not a string")
            << 200 << QByteArray("{\"id\":\"m1\",\"platforms\":[\"linux\"],\"message\":{\"en\":5}}") << false;
        QTest::newRow("plain http link") << 200
                                         << QByteArray(
                                                "{\"id\":\"m1\",\"platforms\":[\"linux\"],\"url\":\"http://x.org/\"}")
                                         << false;
        QTest::newRow("script link") << 200
                                     << QByteArray(
                                            "{\"id\":\"m1\",\"platforms\":[\"linux\"],\"url\":\"javascript:alert(1)\"}")
                                     << false;
        QTest::newRow("other platform") << 200 << QByteArray("{\"id\":\"m1\",\"platforms\":[\"macos\"]}") << false;
        // The body is the one from the "good" row, so only the status can cause the refusal.
        QTest::newRow("server error") << 500 << good << false;
    }
    void remoteMessageService() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        LoopbackHttpServer server;
        server.answer(status, body);
        UserDefaults::standard().setString(RemoteMessageService::addressKey(), server.url("/message.json"));
        ScriptedPrompts alerts; // answers by title
        Prompts::install(&alerts);
        // The title is matched with its tags in place, so the alert is expected to carry the
        // server's text unchanged. Answer 0 picks the first button.
        alerts.answerByTitle("<b>Notice</b>", 0); // More Info
        FakeHost host;
        OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
        bool done = false;
        chain.displayRemoteMessageIfAvailable([&done] { done = true; });
        // Ends on whichever comes first: the completion, if nothing is shown, or the answered
        // alert.
        QTRY_VERIFY(done || !alerts.answeredAlerts().isEmpty());
        QTRY_COMPARE(server.requests().size(), 1);
        QCOMPARE(alerts.answeredAlerts().size(), shown ? 1 : 0);
        if (!shown) {
            QTRY_VERIFY(done);
            // A refused message must not be stored as viewed, or a corrected one with the same id
            // would never be shown.
            QVERIFY(UserDefaults::standard().arrayForKey(RemoteMessageService::viewedMessagesKey()).isEmpty());
            return;
        }
        const MVMacAlertController& alert = alerts.answeredAlerts().constFirst();
        QCOMPARE(alert.description(), QStringLiteral("<img src=x>Read me"));
        QCOMPARE(alert.actions().size(), 2);
        QCOMPARE(alert.actions().at(1).title(), QStringLiteral("Dismiss"));
        QTRY_VERIFY(done);
        QCOMPARE(m_opener->opened(), QList<QUrl>{QUrl("https://keyloft.example.org/n")});
        // Viewed once, never offered again.
        bool again = false;
        chain.displayRemoteMessageIfAvailable([&again] { again = true; });
        QTRY_VERIFY(again);
        QCOMPARE(alerts.answeredAlerts().size(), 1);
    }

    void remoteMessageDismissedOpensNothingAndShowsPlainText() {
        LoopbackHttpServer server;
        server.answer(
            200, "{\"id\":\"m2\",\"platforms\":[\"linux\"],\"message\":{\"en\":\"<a href='https://x.org'>go</a>\"},"
                 "\"url\":\"https://keyloft.example.org/n\"}");
        UserDefaults::standard().setString(RemoteMessageService::addressKey(), server.url("/m"));
        QWidget window;
        window.show();
        FakeHost host;
        // No scripted prompts are installed here, so a real message box is created as a child of
        // this window and can be found there.
        host.window = &window;
        OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
        bool done = false;
        chain.displayRemoteMessageIfAvailable([&done] { done = true; });
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox*>()) != nullptr);
        // The message has no title, so the stock heading stands in for it.
        QCOMPARE(box->text(), QStringLiteral("Important Message"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // The informative text sits in a label of its own, so its format is checked apart from
        // that of the box. Plain text means the anchor in the message shows as characters and not
        // as a link. The name is the one Qt gives this label internally.
        auto* informative = box->findChild<QLabel*>("qt_msgbox_informativelabel");
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        QList<QString> titles;
        QPushButton* dismiss = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            titles << b->text();
            if (b->text() == "Dismiss")
                dismiss = qobject_cast<QPushButton*>(b);
        }
        QCOMPARE(titles, (QList<QString>{"More Info", "Dismiss"}));
        dismiss->click();
        QTRY_VERIFY(done);
        QVERIFY(m_opener->opened().isEmpty());
        // Dismissing counts as viewing: the id is stored although the link was not opened.
        QCOMPARE(UserDefaults::standard().arrayForKey(RemoteMessageService::viewedMessagesKey()), QVariantList{"m2"});
    }

    void remoteMessageServiceOffline() {
        // The port is taken from a server that is then destroyed, so the address is well formed
        // but nothing should be listening there, and the connection fails.
        quint16 port = 0;
        {
            LoopbackHttpServer closed;
            port = QUrl(closed.url("/")).port();
        }
        UserDefaults::standard().setString(RemoteMessageService::addressKey(),
                                           QString("http://127.0.0.1:%1/m").arg(port));
        RemoteMessageService service;
        bool answered = false;
        service.fetchMessageWithCompletion([&answered](std::optional<RemoteMessage> m) {
            // A failed QVERIFY returns from the lambda only. The flag then stays false, and the
            // wait below fails as well.
            QVERIFY(!m);
            answered = true;
        });
        QTRY_VERIFY(answered);
    }

    void remoteMessageServiceRefusesPlainHttpElsewhere() {
        // Plain http only on the loopback interface in test mode; never to another host.
        UserDefaults::standard().setString(RemoteMessageService::addressKey(), "http://messages.keyloft.example.org/m");
        RemoteMessageService service;
        bool answered = false;
        service.fetchMessageWithCompletion([&answered](std::optional<RemoteMessage> m) {
            QVERIFY(!m);
            answered = true;
        });
        // Checked without waiting: the refusal has to be delivered before
        // fetchMessageWithCompletion() returns, with no turn of the event loop in between.
        QVERIFY(answered);
    }

    // Help buttons.

    void everyHelpKeyOpensItsAddress_data() {
        QTest::addColumn<QString>("key");
        for (const char* key :
             {"OLRemoveOldBackupsHelpURLKey", "OLTroubleshootingWiFiURLKey", "OLSyncSetupHelpURLKey",
              "OLSidewickAgentUpdateURLKey", "OLWelcomeViewSyncKeyHelpURLKey", "OLBackupSyncKeyHelpURLKey",
              "MVDeleteSyncKeyHelpURLKey", "OLSyncKeyWordListHelpURLKey", "OLPasswordReviewHelpURLKey",
              "OLIntegrityCheckHelpURLKey", "OLDriveAuthKeychainDeniedHelpURLKey"})
            QTest::newRow(key) << QString(key);
    }
    void everyHelpKeyOpensItsAddress() {
        QFETCH(QString, key);
        const QUrl address = MVBundledURLHandler::sharedHandler().URLforKey(key);
        // An empty URL has an empty scheme, so a key that leads to no address fails here and not
        // only at the click.
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        const MVMacAlertController alert = MVMacAlertController::alertWithHelpURLKey(key, "Title");
        QVERIFY(alert.showsHelp());
        // The click works on an alert that was never presented; the opener then holds this one
        // address and nothing else.
        QVERIFY(alert.clickHelp());
        QCOMPARE(m_opener->opened(), QList<QUrl>{address});
    }

    void oldBackupsPromptHasItsHelp() {
        ScriptedPrompts alerts; // answers by title
        Prompts::install(&alerts);
        FakeHost host;
        OLPostLoginPromptChain chain(host, m_defaults.get(), m_clock.get());
        // Called directly, so neither the folder nor a reminder date has to be set up. The alert
        // is answered before the call returns, which is why the next check does not wait.
        chain.promptToRemoveOldBackups();
        QCOMPARE(alerts.answeredAlerts().size(), 1);
        QVERIFY(alerts.answeredAlerts().constFirst().showsHelp());
        QVERIFY(alerts.answeredAlerts().constFirst().showsSuppressionButton());
        QVERIFY(alerts.answeredAlerts().constFirst().clickHelp());
        QCOMPARE(m_opener->opened(),
                 QList<QUrl>{MVBundledURLHandler::sharedHandler().URLforKey("OLRemoveOldBackupsHelpURLKey")});
    }

    void helpButtonOfAShownAlertKeepsItOpen() {
        QWidget window;
        window.show();
        MVMacAlertController alert = MVMacAlertController::alertWithHelpURLKey("OLSyncSetupHelpURLKey", "Sync Error");
        alert.addAction(MVAlertAction::actionWithTitle("Dismiss", MVAlertAction::Default));
        // A QPointer turns null if the box is deleted, so the later check fails cleanly instead of
        // reading freed memory.
        QPointer<QMessageBox> box = alert.presentAlert(&window);
        QVERIFY(box);
        QAbstractButton* help = nullptr;
        // Found by role and not by label, so the test does not depend on the button's text.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::HelpRole)
                help = b;
        QVERIFY(help);
        help->click();
        // Gives queued events a chance to run, so a close that follows the click with a delay is
        // noticed too.
        QTest::qWait(10);
        QVERIFY(box && box->isVisible());
        QCOMPARE(m_opener->opened(),
                 QList<QUrl>{MVBundledURLHandler::sharedHandler().URLforKey("OLSyncSetupHelpURLKey")});
        box->close();
    }

    void lastKeySetWinsAndMissingKeyOpensNothing() {
        const MVMacAlertController first = MVMacAlertController::alertWithHelpURLKey("OLSyncSetupHelpURLKey");
        const MVMacAlertController second = MVMacAlertController::alertWithHelpURLKey("OLBackupSyncKeyHelpURLKey");
        // The key is not kept in each alert but in the shared delegate. Creating the second alert
        // replaced it, so the first one's Help button now opens the second address.
        QVERIFY(first.clickHelp());
        QCOMPARE(m_opener->opened(),
                 QList<QUrl>{MVBundledURLHandler::sharedHandler().URLforKey("OLBackupSyncKeyHelpURLKey")});
        const MVMacAlertController none = MVMacAlertController::alertWithHelpURLKey(QString());
        // The expected warning must be announced before the click that causes it. Qt Test also
        // fails the test if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             "Error: unable to show help for the current alert dialog, missing helpURLKey");
        QVERIFY(!none.clickHelp());
        // Still the single address from the first click: the null key replaced the earlier one, so
        // nothing stale is opened.
        QCOMPARE(m_opener->opened().size(), 1);
    }

    void errorAlertTakesTheFailureReason() {
        const MVMacAlertController withReason = MVMacAlertController::alertWithErrorWithHelpURLKey(
            Error("D", 2, "Sync key not set", "Another sync key is stored."), "OLSyncSetupHelpURLKey");
        // The error's description becomes the title and its failure reason becomes the text below
        // it.
        QCOMPARE(withReason.title(), QStringLiteral("Sync key not set"));
        QCOMPARE(withReason.description(), QStringLiteral("Another sync key is stored."));
        QCOMPARE(OLAlertHelpDelegate::sharedDelegate().helpURLKey(), QStringLiteral("OLSyncSetupHelpURLKey"));
        const MVMacAlertController without =
            MVMacAlertController::alertWithErrorWithHelpURLKey(Error("D", 2, "Failed"), "OLSyncSetupHelpURLKey");
        // With no failure reason the text stays empty; the title is not repeated there.
        QVERIFY(without.description().isEmpty());
    }
};

KEYLOFT_TEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
