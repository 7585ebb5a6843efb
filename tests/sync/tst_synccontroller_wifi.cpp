/*
 * Runs MVSyncController as the owner of a WiFi sync listener, over real loopback sockets. Storing
 * the WiFi sync type or calling startSyncService brings the listener up, the advertiser's report
 * shapes the status text, and a peer on a second thread then runs an exchange that the controller
 * reports through its delegate and its progress signal. Results arrive through the main event
 * loop, so the tests wait for them with the QTRY macros. The stored sync type and the session's
 * manager are process-wide, so cleanup resets both after each test.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestMain.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "sync/MVSyncController.h"
#include "platform/corekeyloft/MVWiFiAdvertiser.h"
#include "platform/corekeyloft/MVWiFiPeer.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/SyncHome.h"
#include "platform/foundation/UserDefaults.h"

#include <QTcpServer>
#include <QScopeGuard>
#include <QtTest>

#include <thread>

namespace {
// The desktop home, the device home and the WiFi peer are all given this one key, so the exchange
// runs between sides that agree on it.
const QByteArray kKey(32, '\x33');

class Delegate : public MVSyncControllerDelegate {
public:
    void syncControllerDidStartOperation(MVSyncController*, int operation, std::function<void()> completion) override {
        started << operation;
        // Called at once, so this delegate puts no delay between the announcement and whatever the
        // controller does next.
        completion();
    }
    void syncControllerDidCompleteOperation(MVSyncController*, int operation, const Error& error) override {
        completed << operation;
        errors << error;
    }
    // The folder belongs to the delegate and is deleted with it, so the delegate has to outlive an
    // exchange that still writes there.
    QString directoryURLForTemporaryDocuments() override { return scratch.path(); }
    void syncControllerDidStartSyncServer(MVSyncController*) override { ++serverStarts; }
    void syncControllerDidStopSyncServer(MVSyncController*) override { ++serverStops; }
    QTemporaryDir scratch;
    QList<int> started, completed;
    QList<Error> errors;
    int serverStarts = 0, serverStops = 0;
};

// Takes the place of the mDNS advertiser and reports success synchronously under the name "desk",
// which gives the status "Listening as desk (port N)" without any daemon.
class Named : public MVWiFiAdvertiser {
public:
    void start(const QString&, const QString&, quint16, Report report) override {
        report(true, QStringLiteral("desk"));
    }
    void stop() override {}
};

// Listening on port 0 makes the system pick an unused port. The probe closes when the function
// returns, which leaves that port for the controller to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}
} // namespace

class TestSyncControllerWiFi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        MVLogger::sharedLogger().setLogging(true);
        // Set before the first controller exists. With the stock advertiser,
        // listenerFollowsTheChosenType relies on this to get the "Bonjour disabled" status.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/keyloft-test"); // no mDNS daemon
    }
    void cleanup() {
        // The session client outlives the test, so the desktop home's manager must not stay
        // installed for the next one.
        MVSession::sharedSession().sessionClient().setSessionManager(nullptr);
        UserDefaults::standard().removeObject(OLSyncTypePreferenceKey);
    }
    void listenerFollowsTheChosenType();
    void anExchangeReportsProgressAndRestartsTheListener();
    void aFailedStartAlertsOnce();
};

void TestSyncControllerWiFi::listenerFollowsTheChosenType() {
    MVSyncController controller;
    Delegate delegate;
    controller.setDelegate(&delegate);
    controller.syncServer()->setPort(freePort());
    QStringList statuses;
    // The status is read at the moment of each notification, so the list keeps the order of the
    // changes, including short-lived ones that polling could miss.
    NotificationCenter::defaultCenter().addObserver(
        MVSyncControllerSyncStatusNotification, &controller, &controller,
        [&](const Notification&) { statuses << controller.currentStatus(); });
    controller.startObservingNotifications();
    UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeWiFi"));
    QTRY_VERIFY(controller.serverEnabled());
    // Failed advertising is only a warning: the server still counts as enabled and the socket
    // listens.
    QTRY_COMPARE(controller.currentStatus(), QStringLiteral("Bonjour disabled, check network configuration."));
    QVERIFY(!controller.changingConfiguration());
    QVERIFY(controller.syncServer()->isListening());
    // choosing it again starts no second listener
    UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeWiFi"));
    // Gives a wrongly queued second start the time to show up before the count is checked.
    QTest::qWait(50);
    QCOMPARE(delegate.serverStarts, 1);

    UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeLocalFolder"));
    QTRY_VERIFY(!controller.serverEnabled());
    QVERIFY(!controller.syncServer()->isListening());
    // The exact list also proves that the repeated choice posted no further status.
    QCOMPARE(statuses, (QStringList{QStringLiteral("Starting sync service..."),
                                    QStringLiteral("Bonjour disabled, check network configuration."),
                                    QStringLiteral("Sync service has been stopped")}));
    QCOMPARE(delegate.serverStops, 1);
    controller.stopObservingNotifications();
}

void TestSyncControllerWiFi::anExchangeReportsProgressAndRestartsTheListener() {
    QTemporaryDir store;
    SyncHome desktop(kKey, {});
    SyncHome device(kKey, store.path());
    MVSession::sharedSession().sessionClient().setSessionManager(desktop.sessionManager);
    desktop.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES "
                                "('c0000000000000000000000000000001', 'desk', '2026-01-01', '2026-01-01');"));
    // The device home syncs with its store before the peer opens the same path, and syncs again at
    // the end to take in what the peer left there.
    QCOMPARE(device.syncText(), QString());

    MVSyncController controller;
    Delegate delegate;
    controller.setDelegate(&delegate);
    controller.setSealbaseManager(desktop.db.get());
    controller.syncServer()->setAdvertiser(std::make_unique<Named>());
    const quint16 port = freePort();
    controller.syncServer()->setPort(port);
    UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeWiFi"));
    controller.startSyncService();
    QTRY_COMPARE(controller.currentStatus(), QStringLiteral("Listening as desk (port %1)").arg(port));
    QList<double> progress;
    connect(&controller, &MVSyncController::syncProgressChanged, this, [&](double p) { progress << p; });

    for (int round = 0; round < 2; ++round) {
        progress.clear();
        bool ok = false;
        QString error;
        // The peer blocks its own thread, because the main thread has to keep its event loop
        // turning for the controller to answer. ok and error are read only after join(), so they
        // need no lock.
        std::thread peer([&] { ok = MVWiFiPeer(store.path(), kKey).sync(QStringLiteral("127.0.0.1"), port, &error); });
        QTRY_COMPARE_WITH_TIMEOUT(delegate.completed.size(), round + 1, 20000);
        peer.join();
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(delegate.started.last(), 0);
        QCOMPARE(delegate.completed.last(), 0);
        QVERIFY(!delegate.errors.last());
        // Eight reports: steps of 12.5 from 25 up to 100, with 100 given twice. The list is
        // emptied at the start of each round, so the second exchange must repeat the same
        // sequence.
        QCOMPARE(progress, (QList<double>{25, 37.5, 50, 62.5, 75, 87.5, 100, 100}));
        QVERIFY(!controller.syncInProgress());
        QCOMPARE(controller.syncOperation(), 1);
        // the listener is stopped and started again after the exchange
        QTRY_COMPARE(delegate.serverStarts, round + 2);
        // The next round connects to the same port, so it must not begin before the restarted
        // listener is up.
        QTRY_VERIFY(controller.serverEnabled());
        QTRY_COMPARE(controller.currentStatus(), QStringLiteral("Listening as desk (port %1)").arg(port));
    }
    QCOMPARE(device.syncText(), QString());
    QCOMPARE(device.contents(), desktop.contents());
    controller.stopSyncService();
}

void TestSyncControllerWiFi::aFailedStartAlertsOnce() {
    QTcpServer occupant;
    // Holding the port on all addresses makes the controller's own listen fail.
    QVERIFY(occupant.listen(QHostAddress::Any, 0));
    MVSyncController controller;
    controller.syncServer()->setPort(occupant.serverPort());
    // The failure is a modal alert made from the error, shown once.
    ScriptedPrompts prompts({0});
    Prompts::install(&prompts);
    // The installed pointer refers to a local object, so it is taken back on every way out,
    // including the early return of a failed check.
    const auto restore = qScopeGuard([] { Prompts::install(nullptr); });
    const auto alerts = [&prompts] { return prompts.answeredAlerts(); };
    controller.startSyncService();
    QTRY_VERIFY(controller.syncServiceUnavailable());
    QTRY_COMPARE(alerts().size(), 1);
    QVERIFY(alerts().first().description().startsWith(
        QStringLiteral("Unable to start sync listener on port 57419. Check to make sure")));
    QVERIFY(!alerts().first().title().isEmpty());
    QCOMPARE(controller.currentStatus(), QStringLiteral("Unable to start sync listener on port 57419"));
    QVERIFY(!controller.serverEnabled());
    QVERIFY(!controller.changingConfiguration());
    // The unavailable flag is still set, so this start makes no new attempt and raises no second
    // alert.
    controller.startSyncService();
    QTest::qWait(50);
    QCOMPARE(alerts().size(), 1);
    // choosing Desktop WiFi again clears the flag: the next start tries again
    occupant.close();
    controller.setSyncServiceUnavailable(false);
    controller.startSyncService();
    QTRY_VERIFY(controller.serverEnabled());
    controller.stopSyncService();
}

KEYLOFT_TEST_MAIN(TestSyncControllerWiFi)
#include "tst_synccontroller_wifi.moc"
