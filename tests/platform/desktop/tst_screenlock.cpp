/*
 * Checks when a DBusScreenLockObserver reports a locked screen: on a screen saver becoming active,
 * and on logind's Lock signal for our own session. Each case builds a Rig, starts the observer,
 * sends signals from the far side of the bus and reads the number of locks after a flush. The
 * order counts: the logind tables must be filled before start(), which triggers the session
 * look-up, and signals should be sent after start() returns.
 */
#include "TestSuites.h"

#include "platform/desktop/DBusScreenLockObserver.h"
#include "FakeBus.h"
#include "FakeLogind.h"

#include <QDBusConnectionInterface>
#include <QtTest>

#include <optional>

namespace {
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_32");
const QString kSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kSaver = QStringLiteral("org.freedesktop.ScreenSaver");

uint ourPid() {
    return uint(QCoreApplication::applicationPid());
}

// An observer on the private session bus, which also stands in for the system bus, with the
// far side of that bus and, unless asked otherwise, a logind that knows our process.
struct Rig {
    explicit Rig(bool withLogind = true) {
        if (withLogind) {
            logind.emplace(bus);
            logind->sessionByProcess.insert(ourPid(), kSessionPath);
        }
    }
    // Starts observing and waits until the logind look-up is over.
    bool start() {
        // Counting from here lets the same Rig be started again after a stop, when earlier results
        // are already in the spy.
        const qsizetype before = resolved.count();
        observer.start();
        // The result may come during start() itself, as it does without a bus. The count is looked
        // at first because wait() waits for a new signal and would time out on one already
        // received.
        const bool done = resolved.count() > before || resolved.wait();
        // The observer's match rules go to the bus without a reply; a call on the same
        // connection returns only after the bus has taken them, so no signal sent later is missed.
        QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
        return done;
    }
    void activeChanged(const QString& path, const QString& interface, bool active) {
        bus.emitSignal(path, interface, QStringLiteral("ActiveChanged"), {active});
    }
    // With from set, the same signal leaves on another connection, so the bus shows a different
    // sender.
    void lockSession(const QString& path, FakeBus* from = nullptr) {
        (from ? *from : bus).emitSignal(path, QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"));
    }
    // The number of locks seen once everything sent so far has arrived.
    int locks() { return bus.flush() ? int(locked.count()) : -1; }

    // The bus comes first because logind registers on it and the observer needs logind in place
    // when it starts. The locks() helper above gives -1 when a flush times out, so a test that
    // expects 0 fails instead of passing on signals that never arrived.
    FakeBus bus;
    std::optional<FakeLogind> logind;
    DBusScreenLockObserver observer{QDBusConnection::sessionBus(), QDBusConnection::sessionBus()};
    QSignalSpy locked{&observer, &ScreenLockObserver::screenLocked};
    QSignalSpy resolved{&observer, &DBusScreenLockObserver::loginSessionResolved};
};
} // namespace

class TestScreenLock : public QObject {
    Q_OBJECT
private slots:
    // This runs before each test and each data row. It drops both the value of the real login
    // session and the one left by an earlier row of loginSessionIsFound.
    void init() { qunsetenv("XDG_SESSION_ID"); }

    void screenSaverActivationLocksOnce_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::newRow("freedesktop") << kSaverPath << kSaver;
        QTest::newRow("freedesktop, short path") << "/ScreenSaver" << kSaver;
        QTest::newRow("gnome") << "/org/gnome/ScreenSaver"
                               << "org.gnome.ScreenSaver";
    }
    void screenSaverActivationLocksOnce() {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        Rig rig(false);
        QVERIFY(rig.start());
        QVERIFY(rig.observer.isObserving());

        rig.activeChanged(path, interface, true);
        rig.activeChanged(QStringLiteral("/other"), interface, true); // the same activation told twice
        QCOMPARE(rig.locks(), 1);
        // Going inactive adds no lock, but it ends the activation, so the next active signal
        // counts as a new one and brings the total to 2.
        rig.activeChanged(path, interface, false);
        QCOMPARE(rig.locks(), 1);
        rig.activeChanged(path, interface, true);
        QCOMPARE(rig.locks(), 2);
    }

    void unrelatedSignalsDoNotLock() {
        Rig rig;
        QVERIFY(rig.start());
        // Each of these differs from a real lock in one respect: the state is inactive, the signal
        // is another one, the interface is unknown, or the session is not ours.
        rig.activeChanged(kSaverPath, kSaver, false);
        rig.bus.emitSignal(kSaverPath, kSaver, QStringLiteral("WakeUpScreen"));
        rig.activeChanged(QStringLiteral("/x"), QStringLiteral("org.example.ScreenSaver"), true);
        rig.lockSession(QStringLiteral("/org/freedesktop/login1/session/c9")); // someone else's session
        QCOMPARE(rig.locks(), 0);
    }

    void stopEndsObservationAndStartResumesIt() {
        Rig rig;
        QVERIFY(rig.start());
        rig.activeChanged(kSaverPath, kSaver, true);
        QCOMPARE(rig.locks(), 1);

        rig.observer.stop();
        QVERIFY(!rig.observer.isObserving());
        QVERIFY(rig.observer.loginSessionPath().isEmpty());
        // Sent while stopped, these would add a new activation and a session lock if the observer
        // were still listening; the total has to stay at 1.
        rig.activeChanged(kSaverPath, kSaver, false);
        rig.activeChanged(kSaverPath, kSaver, true);
        rig.lockSession(kSessionPath);
        QCOMPARE(rig.locks(), 1);

        // Starting again forgets the screen saver state seen before the stop.
        QVERIFY(rig.start());
        // The screen saver was last seen active before the stop. Were that remembered, this would
        // be taken for a repeat and the total would be 2; instead the activation and the session
        // lock each add one to the earlier 1.
        rig.activeChanged(kSaverPath, kSaver, true);
        rig.lockSession(kSessionPath);
        QCOMPARE(rig.locks(), 3);
    }

    void stopBeforeTheSessionIsFoundObservesNothing() {
        Rig rig;
        rig.observer.start();
        // Stopping right away leaves the look-up under way, as its reply can't be handled until
        // the event loop runs.
        rig.observer.stop();
        QTRY_VERIFY(!rig.logind->calls.isEmpty());
        QVERIFY(rig.bus.flush()); // the reply to the look-up went out before this
        // A reply arriving after the stop must be dropped: no result is announced, no path is
        // stored, and a Lock on that session is not counted.
        QCOMPARE(rig.resolved.count(), 0);
        QVERIFY(rig.observer.loginSessionPath().isEmpty());
        rig.lockSession(kSessionPath);
        QCOMPARE(rig.locks(), 0);
    }

    void loginSessionIsFound_data() {
        QTest::addColumn<bool>("knownByProcess");
        QTest::addColumn<QString>("sessionIdVariable");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QStringList>("expectedCalls");
        // Asking by process id comes first in every row. The rows then follow the fallbacks: the
        // id in XDG_SESSION_ID if there is one, and "auto" last. The recorded calls show that the
        // search ends at the first answer.
        const QString byPid = QStringLiteral("GetSessionByPID %1").arg(ourPid());
        QTest::newRow("by process") << true << "7" << kSessionPath << QStringList{byPid};
        QTest::newRow("by XDG_SESSION_ID")
            << false << "7"
            << "/org/freedesktop/login1/session/_37" << QStringList{byPid, "GetSession 7"};
        QTest::newRow("unknown XDG_SESSION_ID, then auto")
            << false << "9"
            << "/org/freedesktop/login1/session/auto_" << QStringList{byPid, "GetSession 9", "GetSession auto"};
        QTest::newRow("no XDG_SESSION_ID, auto")
            << false << ""
            << "/org/freedesktop/login1/session/auto_" << QStringList{byPid, "GetSession auto"};
    }
    void loginSessionIsFound() {
        QFETCH(bool, knownByProcess);
        QFETCH(QString, sessionIdVariable);
        QFETCH(QString, expectedPath);
        QFETCH(QStringList, expectedCalls);
        if (!sessionIdVariable.isEmpty())
            qputenv("XDG_SESSION_ID", sessionIdVariable.toUtf8());
        Rig rig;
        // The Rig registers our process by default; emptying the table makes the first look-up
        // fail with an error reply.
        if (!knownByProcess)
            rig.logind->sessionByProcess.clear();
        // Only 7 and auto are known here, so the row with 9 gets an error and has to go on to
        // auto.
        rig.logind->sessionById.insert(QStringLiteral("7"), QStringLiteral("/org/freedesktop/login1/session/_37"));
        rig.logind->sessionById.insert(QStringLiteral("auto"), QStringLiteral("/org/freedesktop/login1/session/auto_"));

        QVERIFY(rig.start());
        QCOMPARE(rig.resolved.first().first().toString(), expectedPath);
        QCOMPARE(rig.observer.loginSessionPath(), expectedPath);
        QCOMPARE(rig.logind->calls, expectedCalls);
        // A lock sent on the path just found shows that the observer listens to that session and
        // did not merely report it.
        rig.lockSession(expectedPath);
        QCOMPARE(rig.locks(), 1);
    }

    // A Lock sent by whoever is not logind is not our session locking.
    void lockFromAnotherSenderIsIgnored() {
        Rig rig;
        QVERIFY(rig.start());
        // This second connection never claims logind's service name, so its signal matches the
        // real one in path, interface and name but not in sender.
        FakeBus impostor;
        rig.lockSession(kSessionPath, &impostor);
        // Order on the bus is kept per connection, so a ping from rig's bus says nothing about the
        // impostor's signal; the impostor has to be flushed itself.
        QVERIFY(impostor.flush());
        QCOMPARE(rig.locks(), 0);
    }

    void missingServicesAreHarmless() {
        Rig rig(false);
        QVERIFY(rig.start());
        QVERIFY(rig.observer.loginSessionPath().isEmpty());
        // With no logind to ask, the look-up ends without a session, yet screen saver signals must
        // still be counted.
        rig.activeChanged(QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver"), true);
        QCOMPARE(rig.locks(), 1);

        // Without any bus at all: nothing to observe, and nothing breaks.
        const QDBusConnection none(QStringLiteral("no-such-connection"));
        DBusScreenLockObserver detached(none, none);
        QSignalSpy detachedResolved(&detached, &DBusScreenLockObserver::loginSessionResolved);
        detached.start();
        QVERIFY(detached.isObserving());
        // No event loop has run since start(), so without a bus the empty result has to be
        // announced inside start() itself. The observer still counts as observing until it is
        // stopped.
        QCOMPARE(detachedResolved.count(), 1);
        detached.stop();
    }
};

int runScreenLockTests(int argc, char** argv) {
    TestScreenLock tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_screenlock.moc"
