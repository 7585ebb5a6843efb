/*
 * Runs MVSyncController against a local fake cloud server and judges each run by the title of the
 * alert it ends with. A test creates a fresh account, puts its session manager and cloud service
 * into the shared session, then calls run(), which starts an operation and waits for both the
 * answer and the end of the sync. The service type is set once for all tests, while cleanup resets
 * the server mode and the session.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "support/FakeCloud.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVLogger.h"
#include "sync/MVSyncController.h"
#include "support/MemorySecretStore.h"
#include "support/SyncHome.h"
#include "platform/foundation/UserDefaults.h"

#include <QtTest>

namespace {
// Tells the two kinds of report apart. The start report still calls its completion, so an
// unexpected one shows up as a wrong count and not as a run that hangs.
class CloudDelegate : public MVSyncControllerDelegate {
public:
    void syncControllerDidStartOperation(MVSyncController*, int, std::function<void()> completion) override {
        ++reports;
        completion();
    }
    void syncControllerDidCompleteOperation(MVSyncController*, int, const Error&) override { ++reports; }
    void syncControllerDidEndCloudOperation(MVSyncController*) override { ++ended; }
    int reports = 0; // the start and end reports of file transports: never for the cloud
    int ended = 0;
};
} // namespace

// The Keyloft Cloud path of the sync controller against the fake cloud server.
class TestSyncControllerCloud : public QObject {
    Q_OBJECT

private:
    FakeCloud m_cloud;
    // Numbers the addresses, user1, user2 and so on, because the tests share one server and each
    // needs an account without earlier data.
    int m_account = 0;

    std::shared_ptr<KFCloudHTTPService> freshAccount() {
        auto cloud =
            std::make_shared<KFCloudHTTPService>(m_cloud.configuration(), std::make_shared<MemorySecretStore>());
        // get() below blocks this thread without turning its event loop, so the result has to be
        // delivered from another thread or within the call itself.
        std::promise<bool> done;
        cloud->createUserAccountForKeyloftCloudUser(
            MVKeyloftCloudUser::userWithEmail(QStringLiteral("user%1@example.org").arg(++m_account),
                                              QStringLiteral("long enough password"), {}, {}),
            [&done](const MVSessionClientResult& r) { done.set_value(r.success); });
        // A refused account comes back as null.
        return done.get_future().get() ? cloud : nullptr;
    }

    // Runs one operation through the controller and answers its alert; the alert's title.
    static QString run(MVSyncController& controller, int operation) {
        // Answers the alert with 0, so that no one has to click.
        ScriptedPrompts answerer({0});
        Prompts::install(&answerer);
        controller.setSyncOperation(operation);
        Error error;
        if (!controller.startSync(&error))
            return error.toString();
        // The alert may take 30 seconds; the further 5 for the sync to end begin only once it was
        // answered. Both waits keep the event loop turning.
        const bool answered = QTest::qWaitFor([&] { return !answerer.answeredTitles().isEmpty(); }, 30000) &&
                              QTest::qWaitFor([&] { return !controller.syncInProgress(); }, 5000);
        Prompts::install(nullptr);
        if (!answered)
            return QStringLiteral("no answer");
        // A second alert would add its title after a bar and so fail the caller's comparison.
        return answerer.answeredTitles().join(u'|');
    }

private slots:
    void initTestCase() {
        // Skipping here, before the server is started, skips all the tests of the class.
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        QVERIFY(m_cloud.start());
        MVLogger::sharedLogger().setLogging(true);
        // The type is set in two places, the user default and the sync configuration, and cleanup
        // leaves both alone.
        UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeMorvane"));
        KeyloftSyncState::sharedState().syncConfiguration().setSyncServiceType(MVSyncConfiguration::KeyloftCloud);
    }

    void cleanup() {
        // Undoes the failure mode that a test may have switched on, even when that test stopped
        // halfway.
        m_cloud.normal();
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        MVSession::sharedSession().sessionClient().setCloudService(nullptr);
        MVSession::sharedSession().setLastError({});
    }

    void restoreFromAnEmptyCloudRestoresNothing() {
        SyncHome home(QByteArray(32, 'e'), {});
        home.exec(QStringLiteral("INSERT INTO categories (id, name) VALUES ('c1', 'Stays local');"));
        MVSession::sharedSession().sessionClient().setSessionManager(home.sessionManager);
        MVSession::sharedSession().sessionClient().setCloudService(freshAccount());
        // The same error is planted as the session's last error and as the halting error, next to
        // an offline status, to show which of them the refused restore touches.
        const Error kept = KFCloudHTTPService::unauthorizedError();
        MVSession::sharedSession().setLastError(kept, true);
        KeyloftSyncState& state = KeyloftSyncState::sharedState();
        state.setKeyloftCloudStatus({KFSyncStatus::Offline, QStringLiteral("away")});
        state.syncConfiguration().setHaltingError(kept);

        CloudDelegate delegate;
        MVSyncController controller;
        controller.setDelegate(&delegate);
        QCOMPARE(run(controller, 3), QStringLiteral("Restore Failed"));
        QVERIFY(
            MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("No data available in Keyloft Cloud.")));
        // The session's error and the status survive the run; only the configuration's halting
        // error is cleared.
        QCOMPARE(MVSession::sharedSession().lastError(), kept);
        QVERIFY(MVSession::sharedSession().isLastErrorHaltingError());
        QCOMPARE(state.keyloftCloudStatus(), (KFSyncStatus{KFSyncStatus::Offline, QStringLiteral("away")}));
        QVERIFY(!state.syncConfiguration().haltingError()); // cleared, and stays so
        QCOMPARE(state.syncConfiguration().operation(), 1);
        QCOMPARE(controller.syncOperation(), 1);
        // A restore that fails still ends the cloud operation once.
        QCOMPARE(delegate.ended, 1);
        QCOMPARE(delegate.reports, 0);
        QCOMPARE(home.value(QStringLiteral("SELECT name FROM categories WHERE id = 'c1';")).toString(),
                 QStringLiteral("Stays local"));
    }

    void operationsReportTheirOutcome() {
        SyncHome home(QByteArray(32, 'o'), {});
        home.exec(QStringLiteral("INSERT INTO categories (id, name) VALUES ('c2', 'Goes up');"));
        // Kept in a variable so that the server can be asked directly after the sync.
        auto cloud = freshAccount();
        MVSession::sharedSession().sessionClient().setSessionManager(home.sessionManager);
        MVSession::sharedSession().sessionClient().setCloudService(cloud);
        CloudDelegate delegate;
        MVSyncController controller;
        controller.setDelegate(&delegate);

        QCOMPARE(run(controller, 1), QStringLiteral("Sync with Keyloft Cloud completed successfully"));
        // The account is new, so a mark of 1 shows that the row's change reached the server.
        QCOMPARE(cloud->checkForNewChangesets().hwm, 1);
        QCOMPARE(run(controller, 3), QStringLiteral("Restore from Keyloft Cloud completed successfully"));
        QCOMPARE(home.value(QStringLiteral("SELECT name FROM categories WHERE id = 'c2';")).toString(),
                 QStringLiteral("Goes up"));

        // The server stays in this mode for both runs that follow.
        m_cloud.control({{QStringLiteral("mode"), QStringLiteral("error500")}});
        QCOMPARE(run(controller, 1), QStringLiteral("An error occurred when attempting to Sync with Keyloft Cloud"));
        QVERIFY(MVLogger::sharedLogger().getLogContents().contains(
            QStringLiteral("Keyloft Cloud is not available right now.")));
        // A restore whose check cannot be made says why, not that the cloud is empty.
        MVLogger::sharedLogger().clearLog();
        // The log had to be emptied first: the failed sync wrote the same sentence, which would
        // satisfy the next check by itself.
        QCOMPARE(run(controller, 3), QStringLiteral("Restore Failed"));
        QVERIFY(MVLogger::sharedLogger().getLogContents().contains(
            QStringLiteral("Keyloft Cloud is not available right now.")));
        QVERIFY(!MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("No data available")));
        // Two successful and two failed runs, and each ended exactly once.
        QCOMPARE(delegate.ended, 4);
        QCOMPARE(delegate.reports, 0);
    }
};

KEYLOFT_TEST_MAIN(TestSyncControllerCloud)
#include "tst_synccontroller_cloud.moc"
