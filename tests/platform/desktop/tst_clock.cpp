/*
 * Checks the timers of the fake and the steady clock, and the idle time counted on top of a clock.
 * The fake clock moves only when a test advances it, so firing order and counts can be compared
 * exactly; the steady clock case waits in real time.
 */
#include "TestSuites.h"

#include "FakeMonotonicClock.h"
#include "IdleClock.h"
#include "SteadyClock.h"
#include "Timer.h"

#include <QtTest>

using namespace std::chrono_literals;

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void fakeClockFiresDueTimersInDeadlineOrder() {
        FakeMonotonicClock clock(1000ms);
        auto tick = clock.createTimer();
        auto once = clock.createTimer();
        QStringList fired;
        connect(tick.get(), &Timer::timeout, this,
                [&] { fired << QStringLiteral("tick@%1").arg((clock.now() - 1000ms).count()); });
        connect(once.get(), &Timer::timeout, this,
                [&] { fired << QStringLiteral("once@%1").arg((clock.now() - 1000ms).count()); });
        tick->start(10s, true);
        once->start(25s, false);

        // The clock starts at 1000 ms, so tick is due at 11000, 21000 and 31000 and once at 26000.
        // The slots read the clock themselves, so it must show each timer's own deadline while
        // that slot runs, not the final 31000.
        clock.advance(30s);
        QCOMPARE(fired, QStringList({"tick@10000", "tick@20000", "once@25000", "tick@30000"}));
        QVERIFY(tick->isActive());
        QVERIFY(!once->isActive());
        QCOMPARE(clock.now(), 31000ms);

        clock.setNow(0ms); // backwards: ignored
        QCOMPARE(clock.now(), 31000ms);
    }

    // A slot may stop or delete timers, its own included, while time moves on.
    void timerSlotsMayStopAndDeleteTimers() {
        FakeMonotonicClock clock;
        auto first = clock.createTimer();
        auto second = clock.createTimer();
        int firstCount = 0;
        int secondCount = 0;
        // At 5 s this slot deletes second, which was due at 6 s, and stops its own repeating
        // timer, all inside one advance(). That is why the counts end at 1 and 0 although 60 s
        // pass.
        connect(first.get(), &Timer::timeout, this, [&] {
            ++firstCount;
            second.reset();
            first->stop();
        });
        first->start(5s, true);
        second->start(6s, true);
        connect(second.get(), &Timer::timeout, this, [&] { ++secondCount; });
        clock.advance(60s);
        QCOMPARE(firstCount, 1);
        QCOMPARE(secondCount, 0);

        // A restarted timer counts its interval from now.
        first->start(10s, false);
        // The slot connected above is still in place; when it runs again, its second.reset() acts
        // on an empty pointer and does nothing.
        clock.advance(9s);
        QCOMPARE(firstCount, 1);
        clock.advance(1s);
        QCOMPARE(firstCount, 2);
    }

    void timerOutlivingItsFakeClockIsInert() {
        std::unique_ptr<Timer> timer;
        {
            // The clock goes away at the end of this scope while its timer is still running. A
            // later start() must leave the timer inactive.
            FakeMonotonicClock clock;
            timer = clock.createTimer();
            timer->start(1s, true);
        }
        timer->start(1s, true);
        QVERIFY(!timer->isActive());
    }

    void idleClockCountsFromLastActivity() {
        FakeMonotonicClock clock(50s);
        IdleClock idle(clock);
        QCOMPARE(idle.idleTime(), 0ms);
        clock.advance(300s);
        QCOMPARE(idle.idleTime(), 300s);
        idle.noteActivity();
        // The clock began at 50 s and moved 300 s, so the activity is stamped 350 s; the next 305
        // s count from there.
        QCOMPARE(idle.lastActivity(), 350s);
        clock.advance(305s);
        QCOMPARE(idle.idleTime(), 305s);
    }

    void steadyClockTimerFires() {
        SteadyClock& clock = SteadyClock::instance();
        auto timer = clock.createTimer();
        QSignalSpy spy(timer.get(), &Timer::timeout);
        const auto before = clock.now();
        timer->start(20ms, false);
        // The spy's wait runs the event loop that the real timer needs, and allows far more than
        // 20 ms for a slow machine.
        QVERIFY(spy.wait(2000));
        QVERIFY(clock.now() - before >= 20ms);
        QVERIFY(!timer->isActive());
        QVERIFY(!timer->isRepeating());
    }
};

int runClockTests(int argc, char** argv) {
    TestClock tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_clock.moc"
