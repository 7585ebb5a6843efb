/*
 * Runs a listening desktop and a connecting device against each other over loopback, including
 * broken clients, stalls, stops and replays. The peer works on the device's sync folder and not on
 * its database, so a test calls device.syncText() before an exchange to put new rows into the
 * folder and again afterwards to take the received ones into the database. Homes supplies the two
 * sides with one shared key, Listener runs the server over the desktop, and Recorder keeps what
 * the server reports. Since the listener works in threads of its own, waitIdle() usually comes
 * between an exchange and the checks on its outcome.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/MVWiFiAdvertiser.h"
#include "platform/corekeyloft/MVWiFiChannel.h"
#include "platform/corekeyloft/MVWiFiPeer.h"
#include "support/SyncHome.h"
#include "platform/corekeyloft/SyncServer.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>

namespace {
// Shared by the homes, the peers and the raw clients, so a test that wants a failed handshake has
// to pass some other key.
const QByteArray kKey = QByteArray(32, '\x5a');

// Records what the listener reports (from its threads).
class Recorder : public SyncServerDelegate {
public:
    // completion() is called at once so that the exchange is not held up. It runs with the mutex
    // held, and std::mutex is not recursive, so it must not call back into this recorder on the
    // same thread.
    void syncServerReceivedConnectionFrom(SyncServer*, const QString& peer, std::function<void()> completion) override {
        std::lock_guard lock(mutex);
        peers << peer;
        completion();
    }
    void syncServerDidStartOperation(SyncServer*, int operation) override {
        std::lock_guard lock(mutex);
        operations << operation;
    }
    void syncServerDidEnterStep(SyncServer*, qint32 step) override {
        std::lock_guard lock(mutex);
        steps << step;
    }
    void syncServerDidEncounterError(SyncServer*, const Error& error) override {
        std::lock_guard lock(mutex);
        errors << error.toString();
    }
    void syncServerDidCompleteOperation(SyncServer*, int) override {
        std::lock_guard lock(mutex);
        ++completed;
    }
    void syncServerDidNotEnableBonjour(SyncServer*, const Error& error) override {
        std::lock_guard lock(mutex);
        notAdvertised << error.failureReason();
    }
    // Resets what the checks on a second exchange look at; peers, operations and notAdvertised
    // keep adding up over the listener's life.
    void clear() {
        std::lock_guard lock(mutex);
        steps.clear();
        errors.clear();
        completed = 0;
    }
    std::mutex mutex;
    QStringList peers, errors, notAdvertised;
    QList<int> operations, steps;
    int completed = 0;
};

// Keeps mDNS out of the exchange tests by reporting failure straight from start(); the listener
// must work regardless.
class NoAdvertiser : public MVWiFiAdvertiser {
public:
    void start(const QString&, const QString&, quint16, Report report) override {
        report(false, QStringLiteral("test"));
    }
    void stop() override {}
};

// A listening home: the desktop side of the exchange.
struct Listener {
    // All settings are made before start(). A failed start ends the run through qFatal(), since
    // returning early from a constructor would not stop the test that is building the listener.
    explicit Listener(SyncHome& home, int timeoutMs = 2000) : server(false) {
        server.setDelegate(&recorder);
        server.setAdvertiser(std::make_unique<NoAdvertiser>());
        server.setDbManager(home.db.get());
        server.setSessionManager(home.sessionManager);
        server.setPort(freePort());
        server.setTimeoutMs(timeoutMs);
        Error error;
        if (!server.start(&error))
            qFatal("listener: %s", qPrintable(error.toString()));
    }
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, which
    // releases the port for the server to bind.
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    // On timeout the macro returns from this function only: the failure is recorded, but the
    // calling test carries on with its next line.
    void waitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!server.exchangeRunning(), 10000); }
    // Declared before the server so that it is destroyed after it; the server's threads may report
    // to it until the server is gone.
    Recorder recorder;
    SyncServer server;
};

// A listening desktop and a device with its sync folder, sharing one key.
struct Homes {
    // Must stay first, because members are initialised in this order and device needs the path.
    // The tests also unpack the struct by position as store, desktop, device.
    QTemporaryDir store;
    SyncHome desktop{kKey, {}};
    SyncHome device{kKey, store.path()};
};

QString entry(SyncHome& home, const QString& guid, const QString& name) {
    const QString stamp = QStringLiteral("2026-01-01 10:00:00");
    const QString category = u'f' + guid.mid(1);
    home.exec(QStringLiteral("INSERT INTO categories (id, name, created_at, updated_at) VALUES (?, ?, ?, ?);"),
              {category, name + QStringLiteral(" things"), stamp, stamp});
    home.exec(
        QStringLiteral("INSERT INTO entries (id, name, category_id, created_at, updated_at) VALUES (?, ?, ?, ?, ?);"),
        {guid, name, category, stamp, stamp});
    return guid;
}
} // namespace

class TestWiFiSync : public QObject {
    Q_OBJECT
private slots:
    // Set before any listener starts, because the address is looked up when a bus connection is
    // made.
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/keyloft-test"); } // no mDNS daemon
    void pskIsDistinctFromTheFileKey();
    void peerAndListenerConvergeLikeAFolderSync();
    void refusals_data();
    void refusals();
    void aSecondPeerIsRefusedWhileOneRuns();
    void stoppingTheListenerMidExchangeLeavesBothWhole();
    void listensWithoutAdvertisement();
    void aDeviceThatStopsAnsweringTimesOut();
    void aRecordedSessionReplayedIsRefused();
    void theCommandLinePeerSyncs();
};

void TestWiFiSync::pskIsDistinctFromTheFileKey() {
    const QByteArray psk = MVWiFiChannel::derivePsk(kKey);
    QCOMPARE(psk.size(), 32);
    QCOMPARE(MVWiFiChannel::derivePsk(kKey), psk);
    QVERIFY(psk != MVWiFiChannel::derivePsk(QByteArray(32, '\x5b')));
    // Both are 32 bytes long, so this amounts to checking that the derived key is not the sync key
    // itself.
    QVERIFY(!psk.contains(kKey));
}

// Both homes change; the device syncs its database with its folder, exchanges with the
// listener, and syncs again. The same start copies synced through one plain folder end in
// the same records.
void TestWiFiSync::peerAndListenerConvergeLikeAFolderSync() {
    QTemporaryDir plainFolder, copies;
    Homes homes;
    auto& [store, desktop, device] = homes;
    entry(desktop, QStringLiteral("0000000000000000000000000000000a"), QStringLiteral("on the desktop"));
    entry(device, QStringLiteral("0000000000000000000000000000000b"), QStringLiteral("on the device"));

    // Closed while their files are copied, so that the copies are complete and nothing is still
    // held by an open database.
    desktop.close();
    device.close();
    // Each home consists of two files, for example desktop.db and desktop.db-sync, and the copy
    // needs both to start from the same state.
    for (const char* suffix : {"", "-sync"}) {
        QVERIFY(
            QFile::copy(desktop.path() + QLatin1String(suffix), copies.path() + "/desktop.db" + QLatin1String(suffix)));
        QVERIFY(
            QFile::copy(device.path() + QLatin1String(suffix), copies.path() + "/device.db" + QLatin1String(suffix)));
    }
    desktop.open();
    device.open();

    Listener listener(desktop);
    // Moves the device's entry from its database into the folder, which is what the peer
    // exchanges.
    QCOMPARE(device.syncText(), QString());
    MVWiFiPeer peer(store.path(), kKey);
    peer.setDeviceName(QStringLiteral("test phone"));
    QString error;
    QVERIFY2(peer.sync(QStringLiteral("127.0.0.1"), listener.server.port(), &error), qPrintable(error));
    // The peer can finish before the listener has wound up its side, so the recorder is read after
    // this.
    listener.waitIdle();
    QCOMPARE(device.syncText(), QString());
    QCOMPARE(listener.recorder.peers, QStringList{QStringLiteral("test phone")});
    QCOMPARE(listener.recorder.operations, QList<int>{0});
    // The whole list is compared, so a step that is missing, repeated or out of order fails.
    QCOMPARE(listener.recorder.steps, (QList<int>{12, 15, 16, 37, 41, 42, 44}));
    QCOMPARE(listener.recorder.completed, 1);
    QVERIFY(listener.server.pulledChanges());

    // Taken before the later edit. The plain folder sync at the end starts from copies made before
    // the first exchange, so this is the state it has to reach.
    const QStringList synced = desktop.contents();
    QCOMPARE(device.contents(), synced);
    QVERIFY(synced.join(u'\n').contains(QStringLiteral("on the desktop")));
    QVERIFY(synced.join(u'\n').contains(QStringLiteral("on the device")));

    // A second exchange in the other direction: an edit on the desktop reaches the device.
    desktop.exec(QStringLiteral("UPDATE entries SET name = 'edited', updated_at = '2026-02-01 00:00:00' WHERE id = ?;"),
                 {QStringLiteral("0000000000000000000000000000000b")});
    // Without this, the last step checked below could be left over from the first exchange.
    listener.recorder.clear();
    QVERIFY2(peer.sync(QStringLiteral("127.0.0.1"), listener.server.port(), &error), qPrintable(error));
    listener.waitIdle();
    QCOMPARE(device.syncText(), QString());
    QCOMPARE(device.contents(), desktop.contents());
    QVERIFY(device.contents().join(u'\n').contains(QStringLiteral("edited")));
    QCOMPARE(listener.recorder.steps.last(), 44);

    // The folder sync of the same start: desktop, device, desktop through one folder.
    SyncHome plainDesktop(kKey, plainFolder.path(), true, copies.path() + "/desktop.db");
    SyncHome plainDevice(kKey, plainFolder.path(), true, copies.path() + "/device.db");
    // The device puts its entry into the folder, the desktop fetches it and adds its own, and the
    // device's second run picks that up. With one run each, the device would lack the desktop's
    // entry.
    QCOMPARE(plainDevice.syncText(), QString());
    QCOMPARE(plainDesktop.syncText(), QString());
    QCOMPARE(plainDevice.syncText(), QString());
    QCOMPARE(plainDesktop.contents(), synced);
    QCOMPARE(plainDevice.contents(), synced);
}

// Raw clients that break the protocol: each is refused or timed out, and the listener then
// serves a proper peer.
void TestWiFiSync::refusals_data() {
    // The kind selects the branch in refusals(). One without a branch of its own ends up in the
    // last else, as garbage does.
    QTest::addColumn<QString>("kind");
    QTest::newRow("another key") << "key";
    QTest::newRow("oversized frame") << "oversized";
    QTest::newRow("reordered frame") << "reordered";
    QTest::newRow("replayed frame") << "replayed";
    QTest::newRow("truncated frame") << "truncated";
    QTest::newRow("slow sender") << "slow";
    QTest::newRow("not a greeting") << "garbage";
    QTest::newRow("no TLS at all") << "plain";
}

void TestWiFiSync::refusals() {
    QFETCH(QString, kind);
    Homes homes;
    auto& [store, desktop, device] = homes;
    entry(device, QStringLiteral("0000000000000000000000000000000c"), QStringLiteral("device only"));
    QCOMPARE(device.syncText(), QString());
    // The short timeout matters for the truncated and slow cases, where the client simply stops
    // sending and the listener has to give up by itself.
    Listener listener(desktop, 1000);
    // 1 MiB, so the 64 MiB announced by the oversized case is far above the limit.
    listener.server.setMaxFrameBytes(1024 * 1024);
    const quint16 port = listener.server.port();
    const QByteArray hello = MVWiFiChannel::pack({{QStringLiteral("protocol"), 1}});
    QString error;
    QElapsedTimer timer;
    timer.start();

    if (kind == u"key") {
        MVWiFiPeer stranger(store.path(), QByteArray(32, '\x01'));
        QVERIFY(!stranger.sync(QStringLiteral("127.0.0.1"), port, &error));
        // The wrong key must fail before a single request is answered.
        QCOMPARE(stranger.requestsAnswered(), 0);
    } else if (kind == u"plain") {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(2000));
        socket.write("GET / HTTP/1.0\r\n\r\n");
        // waitForDisconnected() returns false if the socket is already closed, so the state is
        // checked as well.
        QVERIFY(socket.waitForDisconnected(5000) || socket.state() == QAbstractSocket::UnconnectedState);
    } else {
        // Connects with the right key, so the handshake succeeds and the refusal has to come from
        // the handling of frames.
        auto channel = MVWiFiChannel::connect(QStringLiteral("127.0.0.1"), port, kKey, 5000, &error);
        QVERIFY2(channel, qPrintable(error));
        // Oversized sends just a header announcing 64 MiB, with no body. Reordered numbers its
        // first frame 1 where 0 is due, and replayed sends the same frame 0 twice. Truncated
        // announces 100 bytes and delivers 5, while slow stops after 5 bytes of the header itself.
        // The last case is a well-formed frame whose body is not JSON.
        if (kind == u"oversized")
            QVERIFY(channel->sendRaw(MVWiFiChannel::frameHeader(MVWiFiChannel::Hello, 0, 64u * 1024 * 1024), &error));
        else if (kind == u"reordered")
            QVERIFY(channel->sendRaw(MVWiFiChannel::frameHeader(MVWiFiChannel::Hello, 1, quint32(hello.size())) + hello,
                                     &error));
        else if (kind == u"replayed")
            QVERIFY(channel->sendRaw(
                (MVWiFiChannel::frameHeader(MVWiFiChannel::Hello, 0, quint32(hello.size())) + hello).repeated(2),
                &error));
        else if (kind == u"truncated")
            QVERIFY(channel->sendRaw(MVWiFiChannel::frameHeader(MVWiFiChannel::Hello, 0, 100) + "{\"pro", &error));
        else if (kind == u"slow")
            QVERIFY(channel->sendRaw(MVWiFiChannel::frameHeader(MVWiFiChannel::Hello, 0, 100).left(5), &error));
        else
            QVERIFY(channel->send(MVWiFiChannel::Hello, "no json here", &error));
        MVWiFiChannel::Frame frame;
        bool answered = true;
        // The listener answers nothing but a refusal, then closes.
        while (answered) {
            // Returns false once the listener has closed the connection, which ends the loop;
            // after a Refused frame the loop goes on to wait for that close.
            answered = channel->receive(&frame, &error);
            // Bye must not appear here: the repeated greeting may not lead to an exchange that
            // ends in the regular way.
            if (answered && kind == u"replayed")
                QCOMPARE_NE(int(frame.type), int(MVWiFiChannel::Bye));
            if (answered && frame.type != MVWiFiChannel::Refused) {
                // a replayed greeting starts the exchange once, then its copy ends it
                QVERIFY2(kind == u"replayed", qPrintable(kind));
                answered = false;
            }
        }
    }
    listener.waitIdle();
    // Together with the timeouts above, this shows that no bad client holds the listener for long.
    QVERIFY(timer.elapsed() < 8000);
    QCOMPARE(listener.recorder.completed, 0);
    QVERIFY(!desktop.contents().join(u'\n').contains(QStringLiteral("device only")));

    // Uses the same listener, so a refused client must leave nothing behind that blocks the next
    // one. The entry checked below has been in the store since the sync at the start.
    MVWiFiPeer peer(store.path(), kKey);
    QVERIFY2(peer.sync(QStringLiteral("127.0.0.1"), port, &error), qPrintable(error));
    listener.waitIdle();
    QVERIFY(desktop.contents().join(u'\n').contains(QStringLiteral("device only")));
}

void TestWiFiSync::aSecondPeerIsRefusedWhileOneRuns() {
    QTemporaryDir other;
    Homes homes;
    auto& [store, desktop, device] = homes;
    QCOMPARE(device.syncText(), QString());
    Listener listener(desktop);
    // Atomic because the hook reads it on the first peer's thread while the test thread sets it.
    std::atomic<bool> release{false};
    MVWiFiPeer first(store.path(), kKey);
    // Holds the first peer at request 0, which keeps the exchange open while the second one tries.
    // The hold has to end within the listener's 2000 ms timeout, or the first peer would fail as
    // well.
    first.setRequestHook([&](int index, const QString&, const QString&) {
        while (index == 0 && !release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    bool firstOk = false;
    QString firstError;
    std::thread running(
        [&] { firstOk = first.sync(QStringLiteral("127.0.0.1"), listener.server.port(), &firstError); });
    // The second peer may start only when the first exchange is under way; otherwise it could be
    // the one that gets served.
    QTRY_VERIFY(listener.server.exchangeRunning());

    MVWiFiPeer second(other.path(), kKey);
    QString error;
    QVERIFY(!second.sync(QStringLiteral("127.0.0.1"), listener.server.port(), &error));
    QCOMPARE(error, SyncServer::BusyText);
    // Has to come before join(), since the first peer's thread does not leave the hook until then.
    // firstOk and firstError are written by that thread and read after the join.
    release = true;
    running.join();
    QVERIFY2(firstOk, qPrintable(firstError));
}

// The listener stops while the desktop sends its changes: the desktop keeps what it applied,
// the device's folder keeps no lock and no half file, and the next exchange converges.
void TestWiFiSync::stoppingTheListenerMidExchangeLeavesBothWhole() {
    Homes homes;
    auto& [store, desktop, device] = homes;
    entry(desktop, QStringLiteral("0000000000000000000000000000000d"), QStringLiteral("desktop side"));
    entry(device, QStringLiteral("0000000000000000000000000000000e"), QStringLiteral("device side"));
    QCOMPARE(device.syncText(), QString());
    // Held by pointer so that a fresh listener can take its place after the stop.
    auto listener = std::make_unique<Listener>(desktop);
    const quint16 port = listener->server.port();

    MVWiFiPeer peer(store.path(), kKey);
    bool stopped = false;
    // Stops the server from inside the peer's own request, at the first put, so the break falls at
    // the same point of the exchange in every run. The flag limits it to one stop and later proves
    // that a put was reached.
    peer.setRequestHook([&](int, const QString& op, const QString&) {
        if (op == u"put" && !stopped) {
            stopped = true;
            listener->server.stop();
        }
    });
    QString error;
    QVERIFY(!peer.sync(QStringLiteral("127.0.0.1"), port, &error));
    QVERIFY(stopped);
    QCOMPARE(listener->recorder.completed, 0);
    QCOMPARE(listener->recorder.errors.size(), 1);
    // A lock left in the folder would block the sync that follows.
    QVERIFY(!QFile::exists(store.path() + "/Keyloft/shards/" + MVSessionSyncManager::SyncLockFileName));
    QCOMPARE(device.syncText(), QString()); // the device's folder still opens and syncs

    peer.setRequestHook({});
    // The new listener is built before the old one is destroyed, which works because the old
    // server has already stopped. It picks a port of its own, so the retry asks for the port
    // again.
    listener = std::make_unique<Listener>(desktop);
    QVERIFY2(peer.sync(QStringLiteral("127.0.0.1"), listener->server.port(), &error), qPrintable(error));
    listener->waitIdle();
    QCOMPARE(device.syncText(), QString());
    QCOMPARE(device.contents(), desktop.contents());
    // The count is 2 only if both entries are in the desktop's database, so the retry completed
    // the interrupted transfer.
    QCOMPARE(desktop
                 .value(QStringLiteral("SELECT COUNT(*) FROM entries WHERE id IN (?, ?);"),
                        {QStringLiteral("0000000000000000000000000000000d"),
                         QStringLiteral("0000000000000000000000000000000e")})
                 .toInt(),
             2);
}

// Without a running mDNS daemon (none on the test's private bus) the listener still listens.
void TestWiFiSync::listensWithoutAdvertisement() {
    SyncHome desktop(kKey, {});
    Recorder recorder;
    // Built with true and without NoAdvertiser, unlike Listener, so that the real advertising path
    // runs and fails.
    SyncServer server(true);
    server.setDelegate(&recorder);
    server.setSessionManager(desktop.sessionManager);
    server.setPort(Listener::freePort());
    Error error;
    QVERIFY2(server.start(&error), qPrintable(error.toString()));
    // The failure is reported some time after start() has returned, hence the polling.
    QTRY_COMPARE(recorder.notAdvertised.size(), 1);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    // Connecting still works after the failed advertisement, and a device can reach the desktop by
    // address.
    QVERIFY(socket.waitForConnected(2000));
    server.stop();
    QVERIFY(!server.isListening());
}

// A device that stops answering in the middle of the exchange: the desktop gives up after its
// timeout, keeps nothing half done, and the next exchange goes through.
void TestWiFiSync::aDeviceThatStopsAnsweringTimesOut() {
    Homes homes;
    auto& [store, desktop, device] = homes;
    entry(device, QStringLiteral("00000000000000000000000000000011"), QStringLiteral("late"));
    QCOMPARE(device.syncText(), QString());
    Listener listener(desktop, 1000);
    MVWiFiPeer peer(store.path(), kKey);
    // Longer than the listener's 1000 ms, so that the desktop is the side that gives up first.
    peer.setTimeoutMs(5000);
    peer.setRequestHook([](int index, const QString&, const QString&) {
        // Stalls for 1600 ms against the listener's 1000 ms, and late enough that the exchange is
        // already running.
        if (index == 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    });
    QString error;
    QVERIFY(!peer.sync(QStringLiteral("127.0.0.1"), listener.server.port(), &error));
    listener.waitIdle();
    QCOMPARE(listener.recorder.errors.size(), 1);
    QCOMPARE(listener.recorder.completed, 0);
    QVERIFY(!QFile::exists(store.path() + "/Keyloft/shards/" + MVSessionSyncManager::SyncLockFileName));

    // With the hook still in place, the next exchange would stall at request 3 again.
    peer.setRequestHook({});
    QVERIFY2(peer.sync(QStringLiteral("127.0.0.1"), listener.server.port(), &error), qPrintable(error));
    listener.waitIdle();
    QCOMPARE(device.syncText(), QString());
    QCOMPARE(device.contents(), desktop.contents());
    QVERIFY(desktop.contents().join(u'\n').contains(QStringLiteral("late")));
}

// Records what a real peer sends through a relay, then plays those bytes to the listener
// again: without the fresh key exchange of a new session they lead nowhere.
void TestWiFiSync::aRecordedSessionReplayedIsRefused() {
    Homes homes;
    auto& [store, desktop, device] = homes;
    entry(device, QStringLiteral("0000000000000000000000000000000f"), QStringLiteral("recorded"));
    QCOMPARE(device.syncText(), QString());
    Listener listener(desktop, 1000);

    QTcpServer relay;
    QVERIFY(relay.listen(QHostAddress::LocalHost, 0));
    // The thread below works on the bare descriptor with poll() and accept(), because it has no
    // event loop to drive a QTcpServer.
    const int relayFd = int(relay.socketDescriptor());
    QByteArray recorded;
    std::thread relaying([&] {
        pollfd wait{relayFd, POLLIN, 0};
        if (::poll(&wait, 1, 5000) <= 0)
            return;
        const int client = ::accept(relayFd, nullptr, nullptr);
        // Created inside the thread because a Qt socket has to be used in the thread it belongs
        // to.
        QTcpSocket upstream;
        upstream.connectToHost(QHostAddress::LocalHost, listener.server.port());
        if (client < 0 || !upstream.waitForConnected(2000))
            return;
        const int server = int(upstream.socketDescriptor());
        char buffer[65536];
        // Passes bytes both ways until one side closes, an error occurs or nothing arrives for 5
        // seconds.
        for (bool open = true; open;) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 5000) <= 0)
                break;
            for (int i = 0; i < 2 && open; ++i) {
                // POLLHUP is let through as well, so that a hang-up reaches recv(), whose result
                // of 0 then ends the loop.
                if (!(p[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    open = false;
                    break;
                }
                // Index 0 is the client, so just the device's half of the conversation is
                // recorded, although both halves are forwarded.
                if (i == 0)
                    recorded.append(buffer, n);
                ::send(i == 0 ? server : client, buffer, size_t(n), MSG_NOSIGNAL);
            }
        }
        ::close(client);
    });
    MVWiFiPeer peer(store.path(), kKey);
    QString error;
    QVERIFY2(peer.sync(QStringLiteral("127.0.0.1"), relay.serverPort(), &error), qPrintable(error));
    // The thread appends to recorded, so it must have ended before the buffer is read.
    relaying.join();
    listener.waitIdle();
    QCOMPARE(listener.recorder.completed, 1);
    // Guards against an empty recording, with which the replay below would prove nothing.
    QVERIFY(recorded.size() > 1000);

    QTcpSocket replay;
    replay.connectToHost(QHostAddress::LocalHost, listener.server.port());
    QVERIFY(replay.waitForConnected(2000));
    replay.write(recorded);
    replay.waitForBytesWritten(2000);
    replay.waitForDisconnected(5000); // the listener fails the handshake and closes
    listener.waitIdle();
    // Still the one peer from the genuine session: the replayed bytes did not get as far as a
    // reported connection.
    QCOMPARE(listener.recorder.peers.size(), 1);
    QCOMPARE(listener.recorder.completed, 1);
}

void TestWiFiSync::theCommandLinePeerSyncs() {
    QTemporaryDir keys;
    Homes homes;
    auto& [store, desktop, device] = homes;
    entry(desktop, QStringLiteral("00000000000000000000000000000010"), QStringLiteral("for the tool"));
    QCOMPARE(device.syncText(), QString());
    Listener listener(desktop);
    // Writes the key as hex, 64 characters for 32 bytes, and closes the file so that the bytes are
    // on disk before the tool reads them. Truncate matters because both runs use the same file.
    // The exit code is the result.
    const auto run = [&](const QByteArray& key) {
        QFile file(keys.path() + QStringLiteral("/key"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(key.toHex());
        file.close();
        QProcess tool;
        tool.start(QStringLiteral(KEYLOFT_WIFI_PEER),
                   {QStringLiteral("--port"), QString::number(listener.server.port()), QStringLiteral("--key-file"),
                    file.fileName(), QStringLiteral("--store"), store.path(), QStringLiteral("--timeout"),
                    QStringLiteral("5")});
        tool.waitForFinished(30000);
        return tool.exitCode();
    };
    // The wrong key goes first: the tool must report 1, and the listener must still serve the run
    // with the right key.
    QCOMPARE(run(QByteArray(32, '\x07')), 1);
    listener.waitIdle();
    QCOMPARE(run(kKey), 0);
    listener.waitIdle();
    // The tool is given just the folder, so the device's database gets the new entry through this
    // sync.
    QCOMPARE(device.syncText(), QString());
    QCOMPARE(device.contents(), desktop.contents());
    QVERIFY(device.contents().join(u'\n').contains(QStringLiteral("for the tool")));
}

KEYLOFT_TEST_GUILESS_MAIN(TestWiFiSync)
#include "tst_wifisync.moc"
