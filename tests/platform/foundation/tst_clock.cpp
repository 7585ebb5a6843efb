/*
 * Checks the timing classes twice over: with a FakeClock, whose time moves when a test moves it,
 * and with the real steady clock. The fake-clock tests can name exact deadlines, such as nothing
 * at 999 ms and one run at 1000 ms, while the real-time ones check lower bounds and allow up to
 * two seconds for events to arrive. Timers, single shots and waitUntil() are covered, including
 * work and waiters on other threads.
 */
#include "FoundationTests.h"

#include "support/FakeClock.h"
#include "platform/foundation/SteadyClock.h"
#include "platform/foundation/Timer.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

class TestClock : public QObject {
    Q_OBJECT
private slots:
    // The clock starts at 1000 ms, so the slots subtract that to log elapsed time. Within one
    // advance(30s) now() must step to each deadline in turn: slots that saw just the end would log
    // 30000 each time. The repeating timer gives 10, 20 and 30 s, the last being due exactly at
    // the end of the move, and the single one slips in at 25 s.
    void fakeClockFiresDueTimersInDeadlineOrder() {
        FakeClock clock(1000ms);
        auto tick = clock.createTimer();
        auto once = clock.createTimer();
        QStringList fired;
        connect(tick.get(), &Timer::timeout, this,
                [&] { fired << QStringLiteral("tick@%1").arg((clock.now() - 1000ms).count()); });
        connect(once.get(), &Timer::timeout, this,
                [&] { fired << QStringLiteral("once@%1").arg((clock.now() - 1000ms).count()); });
        tick->start(10s, true);
        once->start(25s, false);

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
        FakeClock clock;
        auto first = clock.createTimer();
        auto second = clock.createTimer();
        int firstCount = 0;
        int secondCount = 0;
        // At 5 s this slot destroys the timer due at 6 s and stops its own, so the rest of the 60
        // s must pass without touching a deleted timer or firing again.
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
        // The clock stands at 60 s, so the new deadline is 70 s: 69 s is too early and the next
        // second fires it.
        clock.advance(9s);
        QCOMPARE(firstCount, 1);
        clock.advance(1s);
        QCOMPARE(firstCount, 2);
    }

    void timerOutlivingItsFakeClockIsInert() {
        std::unique_ptr<Timer> timer;
        {
            FakeClock clock;
            timer = clock.createTimer();
            timer->start(1s, true);
        }
        // The timer was left running when its clock went, and start() must now leave it inactive
        // instead of reaching for the destroyed clock.
        timer->start(1s, true);
        QVERIFY(!timer->isActive());
    }

    void fakeClockDateFollowsItsTime() {
        const QDateTime date(QDate(2023, 6, 30), QTime(23, 59, 30));
        FakeClock clock(5s, date);
        // Starting at 5 s, 90 s more makes 95000 ms, and the date crosses midnight to 00:01:00 on
        // 1 July.
        clock.advance(90s);
        QCOMPARE(clock.currentDateTime(), date.addSecs(90));
        QCOMPARE(clock.monotonicMs(), qint64(95000));
    }

    void singleShotRunsOnItsContextUnlessStopped_data() {
        QTest::addColumn<bool>("onWorker");
        QTest::addColumn<QString>("stop"); // "", "cancel" or "delete context"
        for (bool onWorker : {false, true}) {
            const char* where = onWorker ? "worker thread" : "same thread";
            QTest::addRow("%s, runs", where) << onWorker << QString();
            QTest::addRow("%s, cancelled", where) << onWorker << QStringLiteral("cancel");
            QTest::addRow("%s, context gone", where) << onWorker << QStringLiteral("delete context");
        }
    }

    void singleShotRunsOnItsContextUnlessStopped() {
        QFETCH(bool, onWorker);
        QFETCH(QString, stop);
        FakeClock clock;
        QThread worker;
        worker.start();
        QObject probe; // flushes the worker's queue
        auto* context = new QObject;
        if (onWorker) {
            context->moveToThread(&worker);
            probe.moveToThread(&worker);
        }
        QThread* const contextThread = onWorker ? &worker : QThread::currentThread();
        // Runs f on the target's thread and returns when it is done, which lets callers capture
        // locals by reference. A blocking queued call to the current thread would deadlock, hence
        // the direct call there.
        auto onContextThread = [](QObject* target, std::function<void()> f) {
            QMetaObject::invokeMethod(target, std::move(f),
                                      target->thread() == QThread::currentThread() ? Qt::DirectConnection
                                                                                   : Qt::BlockingQueuedConnection);
        };
        // Each round lets the worker work off what was posted to it before the probe's call, then
        // handles this thread's events. Further rounds cover events that post new ones to the
        // other thread.
        auto flush = [&] {
            for (int i = 0; i < 3; ++i) {
                onContextThread(&probe, [] {});
                QCoreApplication::processEvents();
            }
        };

        std::atomic<int> runs{0};
        std::atomic<QThread*> ranOn{nullptr};
        auto handle = clock.singleShot(1000, context, [&] {
            ranOn = QThread::currentThread();
            ++runs;
        });
        clock.advance(999ms);
        flush();
        QCOMPARE(runs.load(), 0);

        if (stop == QLatin1String("cancel"))
            handle->cancel();
        else if (stop == QLatin1String("delete context"))
            onContextThread(&probe, [&] {
                // Deleted through the probe, so that it happens on the context's own thread. The
                // null pointer tells the clean-up below that there is nothing left to delete.
                delete context;
                context = nullptr;
            });
        clock.advance(1ms);
        flush();
        QCOMPARE(runs.load(), stop.isEmpty() ? 1 : 0);
        if (stop.isEmpty())
            QCOMPARE(ranOn.load(), contextThread);

        clock.advance(10s); // it runs once only
        flush();
        QCOMPARE(runs.load(), stop.isEmpty() ? 1 : 0);
        if (context)
            onContextThread(&probe, [&] { delete context; });
        worker.quit();
        worker.wait();
    }

    void steadyClockSingleShotHonoursCancel() {
        Clock& clock = Clock::system();
        QObject context;
        bool cancelledRan = false;
        bool ran = false;
        clock.singleShot(10, &context, [&] { cancelledRan = true; })->cancel();
        // Due after the cancelled shot, so once this one has run, the other would have had its
        // turn too.
        clock.singleShot(40, &context, [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 2000);
        QVERIFY(!cancelledRan);
    }

    // A waiter on another thread returns when the fake time passes its deadline, or earlier
    // once its condition holds.
    void fakeClockWaiterWakes_data() {
        QTest::addColumn<bool>("becomesReady");
        QTest::newRow("deadline passes") << false;
        QTest::newRow("condition met") << true;
    }

    void fakeClockWaiterWakes() {
        QFETCH(bool, becomesReady);
        FakeClock clock;
        std::mutex mutex;
        std::condition_variable cv;
        bool ready = false;
        // -1 means still waiting, 1 that the condition ended the wait, 0 that the deadline did.
        std::atomic<int> result{-1};
        std::thread waiter([&] {
            std::unique_lock lock(mutex);
            result = clock.waitUntil(lock, cv, 10000, [&] { return ready; }) ? 1 : 0;
        });
        clock.advance(9999ms);
        QTest::qWait(30);
        QCOMPARE(result.load(), -1);
        if (becomesReady) {
            {
                // Set under the waiter's mutex, or the change could fall between its check of
                // ready and its sleep and the notification would be missed.
                std::lock_guard lock(mutex);
                ready = true;
            }
            cv.notify_all();
        } else {
            clock.advance(1ms);
        }
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), becomesReady ? 1 : 0, 2000);
        waiter.join();
    }

    // Time moved while the waiter is between its last look at the clock and its sleep must
    // still wake it.
    void fakeClockNeverLosesAWakeUp() {
        FakeClock clock;
        int lost = 0;
        for (int round = 0; round < 300 && lost == 0; ++round) {
            std::mutex mutex;
            std::condition_variable cv;
            std::atomic<bool> started{false};
            std::atomic<bool> done{false};
            const qint64 deadline = clock.monotonicMs() + 10;
            std::thread waiter([&] {
                std::unique_lock lock(mutex);
                started = true;
                clock.waitUntil(lock, cv, deadline, [] { return false; });
                done = true;
            });
            while (!started) // move time just as the waiter looks at it
                std::this_thread::yield();
            clock.advance(10ms);
            for (int i = 0; i < 500 && !done; ++i)
                std::this_thread::sleep_for(1ms);
            if (!done) {
                ++lost;
                { // release it by hand, so that the thread can end
                    // The waiter holds this mutex from before it sets started until it sleeps, so
                    // getting the lock means the notification cannot come too early.
                    std::lock_guard lock(mutex);
                }
                cv.notify_all();
            }
            waiter.join();
        }
        QCOMPARE(lost, 0);
    }

    void steadyClockWaitEndsAtItsDeadline() {
        const Clock& clock = Clock::system();
        std::mutex mutex;
        std::condition_variable cv;
        std::unique_lock lock(mutex);
        const qint64 start = clock.monotonicMs();
        QVERIFY(!clock.waitUntil(lock, cv, start + 30, [] { return false; }));
        QVERIFY(clock.monotonicMs() - start >= 30);
        // The deadline has already passed, yet a condition that holds must still make the result
        // true.
        QVERIFY(clock.waitUntil(lock, cv, start, [] { return true; }));
    }

    void steadyClockTimerFires() {
        SteadyClock& clock = SteadyClock::instance();
        auto timer = clock.createTimer();
        QSignalSpy spy(timer.get(), &Timer::timeout);
        const auto before = clock.now();
        timer->start(20ms, false);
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
