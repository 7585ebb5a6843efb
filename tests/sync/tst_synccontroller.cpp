/*
 * Exercises MVSyncController for file transports: its texts, the starts it refuses, one real run
 * into a local folder, and the progress it passes on. The sync type is read from the shared user
 * defaults and the sync key comes through the shared session, so tests set both before startSync
 * and cleanup clears them. Controller events end up in a recording delegate, whose lists the tests
 * compare after letting the event loop run.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/MVLocalFolderSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "sync/MVSyncController.h"
#include "support/SyncHome.h"
#include "platform/foundation/UserDefaults.h"

#include <QtTest>

namespace {
// Keeps what the controller reports, in order. The start report calls its completion at once, so a
// run goes ahead without waiting for anybody; a delegate that dropped the completion would hold up
// whatever waits on it.
class RecordingDelegate : public MVSyncControllerDelegate {
public:
    void syncControllerDidStartOperation(MVSyncController*, int operation, std::function<void()> completion) override {
        started << operation;
        completion();
    }
    void syncControllerDidCompleteOperation(MVSyncController*, int operation, const Error& error) override {
        // Both lists grow together, so errors has an entry as soon as completed has one.
        completed << operation;
        errors << error;
    }
    void syncControllerDidAdvanceOperation(MVSyncController*, int, double delta) override { advances << delta; }
    QString directoryURLForTemporaryDocuments() override { return scratch.path(); }

    QTemporaryDir scratch;
    QList<int> started, completed;
    QList<Error> errors;
    QList<double> advances;
};
} // namespace

class TestSyncController : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the refused starts and the local run share one folder.
    QTemporaryDir m_folder;

    static void choose(const QString& type) { UserDefaults::standard().setString(OLSyncTypePreferenceKey, type); }

private slots:
    void initTestCase() { MVLogger::sharedLogger().setLogging(true); }

    // The session manager belongs to a test's own SyncHome, so the shared session must not carry
    // it into the next test.
    void cleanup() {
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
    }

    void namesAndMenuTexts() {
        MVSyncController controller;
        choose(QStringLiteral("OLSyncTypeLocalFolder"));
        QCOMPARE(controller.serviceName(), QStringLiteral("Local Sync Folder"));
        QCOMPARE(controller.titleForSyncOperation(2), QStringLiteral("Overwrite to Local Sync Folder"));
        QCOMPARE(controller.titleForSyncOperation(3), QStringLiteral("Restore from Local Sync Folder"));
        QCOMPARE(controller.titleForSyncOperation(4), QStringLiteral("Merge with Local Sync Folder"));
        QCOMPARE(controller.titleForSyncOperation(1), QStringLiteral("Sync with Local Sync Folder"));
        // 9 is none of the operations titled above, and it gets the text for a full exchange.
        QCOMPARE(controller.descriptionForSyncOperation(9),
                 QStringLiteral("Exchange all changes with Local Sync Folder"));
        QCOMPARE(controller.descriptionForSyncOperation(3),
                 QStringLiteral("Restore local Keyloft data from Local Sync Folder"));
        // A type the controller does not know still yields a usable name instead of an empty one.
        choose(QStringLiteral("Nonsense"));
        QCOMPARE(controller.serviceName(), QStringLiteral("Remote"));
    }

    void refusedStarts_data() {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("reason");
        // This type runs in the local folder test below, so the missing key is what stops it here.
        QTest::newRow("no key") << false << "OLSyncTypeLocalFolder" << 3 << "No Sync Key present"
                                << "Sync Key needed to sync";
        QTest::newRow("drive, no account") << true << "OLSyncTypeDrive" << 4 << "No Google Drive Account Name Loaded"
                                           << "Please relaunch Keyloft or unlink/relink Google Drive then retry";
        QTest::newRow("dropbox, no account") << true << "OLSyncTypeDropbox" << 4 << "No Dropbox Account Name Loaded"
                                             << "Please relaunch Keyloft or unlink/relink Dropbox then retry";
        // Types without a transport here end with code 2, and the reason repeats the type as it
        // was stored.
        QTest::newRow("wifi") << true << "OLSyncTypeWiFi" << 2 << "Unrecognized Sync Type"
                              << "Nothing to do for sync type: OLSyncTypeWiFi";
        QTest::newRow("unknown") << true << "Elsewhere" << 2 << "Unrecognized Sync Type"
                                 << "Nothing to do for sync type: Elsewhere";
    }

    void refusedStarts() {
        QFETCH(bool, withKey);
        QFETCH(QString, type);
        QFETCH(int, code);
        QFETCH(QString, description);
        QFETCH(QString, reason);
        // An empty key stands for a home that has no sync key.
        SyncHome home(withKey ? QByteArray(32, 'c') : QByteArray(), m_folder.path(), false);
        MVSession::sharedSession().sessionClient().setSessionManager(home.sessionManager);
        choose(type);
        MVSyncController controller;
        Error error;
        QVERIFY(!controller.startSync(&error));
        QCOMPARE(error.domain(), MVSyncControllerErrorDomain);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.localizedDescription(), description);
        QCOMPARE(error.failureReason(), reason);
        QVERIFY(!controller.syncInProgress());
        // Code 4 is the missing account name, the one refusal that is also looked up in the log.
        if (code == 4)
            QVERIFY(
                MVLogger::sharedLogger().getLogContents().contains(QStringLiteral("No account name supplied from")));
    }

    void localFolderRunReportsToTheDelegate() {
        SyncHome home(QByteArray(32, 'c'), m_folder.path(), false);
        home.exec(QStringLiteral("INSERT INTO categories (id, name) VALUES ('c1', 'Through the controller');"));
        MVSession::sharedSession().sessionClient().setSessionManager(home.sessionManager);
        choose(QStringLiteral("OLSyncTypeLocalFolder"));
        RecordingDelegate delegate;
        MVSyncController controller;
        controller.setDelegate(&delegate);
        // The controller gets a plain pointer to the database. home and delegate are declared
        // before the controller, so they are destroyed after it.
        controller.setSealbaseManager(home.db.get());
        controller.setLocalSyncFolderURL(m_folder.path());
        controller.setSyncOperation(2);
        QVERIFY(controller.startSync());
        Error busy;
        // No event loop has run since the first start, so that run still counts as under way and
        // the second call is refused with code 1.
        QVERIFY(!controller.startSync(&busy));
        QCOMPARE(busy.code(), 1);
        QCOMPARE(busy.localizedDescription(), QStringLiteral("Another sync is already underway"));
        // The wait turns the event loop, which lets the run finish and report operation 2.
        QTRY_COMPARE(delegate.completed, QList<int>{2});
        QCOMPARE(delegate.started, QList<int>{2});
        QCOMPARE(delegate.errors.first().toString(), Error().toString());
        QCOMPARE(controller.syncProgress(), 100.0);
        QVERIFY(!controller.syncInProgress());
        // The chosen operation lasts for one run: 2 has fallen back to 1, so a later start does
        // not overwrite again unasked.
        QCOMPARE(controller.syncOperation(), 1);
        QVERIFY(QFile::exists(m_folder.path() + QStringLiteral("/Keyloft/shards/keyloft-metadata.db")));
    }

    void progressNeverPassesAHundred() {
        RecordingDelegate delegate;
        MVSyncController controller;
        controller.setDelegate(&delegate);
        MVSyncManagerDelegate* reports = &controller;
        // Only passed as the sender of the reports; it is never started.
        MVLocalFolderSyncManager transport;
        // Four steps of 30 would make 120. The first three bring 30, 60 and 90; the fourth would
        // pass 100, so its amount is dropped and the delegate hears of three advances, though its
        // message still replaces the earlier one.
        for (int i = 0; i < 4; ++i)
            reports->syncManagerDidAdvanceOperation(&transport, 1, 30, QStringLiteral("step %1").arg(i));
        QTRY_COMPARE(delegate.advances.size(), 3);
        // Gives a fourth advance the time to show up before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(controller.syncProgress(), 90.0);
        QCOMPARE(delegate.advances.size(), 3);
        QCOMPARE(controller.syncProgressMessage(), QStringLiteral("step 3"));
        reports->syncManagerDidCompleteOperation(&transport, 1,
                                                 Error(QStringLiteral("d"), 5, QStringLiteral("failed")));
        QTRY_COMPARE(delegate.completed.size(), 1);
        QCOMPARE(controller.syncProgress(), 90.0); // a failed end leaves the progress where it was
    }
};

KEYLOFT_TEST_GUILESS_MAIN(TestSyncController)
#include "tst_synccontroller.moc"
