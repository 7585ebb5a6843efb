/*
 * Checks how a session counts its endings, guards them with a semaphore and reports the result of
 * a detach. A scripted engine decides when or how the work finishes, and a fake clock lets long
 * waits pass in a fraction of their real time. Tests that wait on that clock advance it from the
 * main thread in small steps, with short real pauses so that other threads and queued events can
 * react. The engine is set before the session starts, so later endings and detaches go through it.
 */
#include "support/TestMain.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "support/FakeClock.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// An engine that keeps the answers until the test gives them, or answers in a chosen way.
class ScriptedEngine final : public MVSessionEngine {
public:
    // Succeed and Fail answer inside the call, Throw leaves by exception without calling done, and
    // Silent stores done so that the session has to give up by itself.
    enum Mode { Succeed, Fail, Throw, Silent };
    Mode detachMode = Succeed;

    void endSession(bool, Done done) override {
        std::lock_guard lock(mutex);
        pendingEnds.push_back(std::move(done));
    }
    void detach(bool, Done done) override {
        switch (detachMode) {
        case Succeed:
            done(true, {});
            break;
        case Fail:
            done(false, Error(QStringLiteral("test"), 7, QStringLiteral("engine failed")));
            break;
        case Throw:
            throw std::runtime_error("engine broke");
        case Silent:
            kept = std::move(done);
            break;
        }
    }
    void finishEnds() {
        std::vector<Done> ends;
        {
            // Takes the callbacks out under the lock and calls them after releasing it. A callback
            // that led to another endSession would otherwise lock the same non-recursive mutex
            // again and change the vector being walked.
            std::lock_guard lock(mutex);
            ends.swap(pendingEnds);
        }
        for (auto& done : ends)
            done(true, {});
    }

    std::mutex mutex;
    std::vector<Done> pendingEnds;
    Done kept;
};

} // namespace

class TestMVSession : public QObject {
    Q_OBJECT
private slots:
    void bookkeepingFromTwoThreads();
    void endingHoldsSemaphoreUntilDone();
    void lockWaitsAtMostTenSeconds_data();
    void lockWaitsAtMostTenSeconds();
    void detachAlwaysCallsBack_data();
    void detachAlwaysCallsBack();
    void detachedSessionEndsNothing();
};

void TestMVSession::bookkeepingFromTwoThreads() {
    MVSession session;
    // Both threads emit: QSignalSpy's list is not safe for that, so count atomically.
    std::atomic<int> ended{0};
    // The direct connection runs the lambda in the emitting thread. An automatic one would queue
    // the workers' signals for the main thread, whose event loop does not run in this test.
    connect(
        &session, &MVSession::sessionEnded, &session, [&ended] { ++ended; }, Qt::DirectConnection);
    // This start has no matching end: 1 + 2 × 500 = 1001 starts against 1000 endings, so the
    // session must still be running afterwards.
    session.startSession();
    QVERIFY(session.isSessionRunning());

    auto work = [&session] {
        for (int i = 0; i < 500; ++i) {
            session.startSession();
            session.endSession();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();

    QCOMPARE(session.endedSessionCount(), 1000);
    QVERIFY(!session.isEndingSession());
    QVERIFY(session.isSessionRunning());
    // One free permit again means that no ending kept the semaphore or released it twice.
    QCOMPARE(session.endSessionSemaphore().available(), 1);
    QVERIFY(ended.load() >= 1);
}

void TestMVSession::endingHoldsSemaphoreUntilDone() {
    FakeClock clock;
    MVSession session(&clock);
    auto engine = std::make_shared<ScriptedEngine>();
    session.setEngine(engine);
    session.startSession();

    bool completed = false;
    // Two endings overlap, yet the semaphore has a single permit: it reads 0 while they are open
    // and 1 afterwards. One finishEnds() settles both, and the count goes to 2.
    session.endSessionAndRestart(false, [&](bool ok) { completed = ok; });
    session.endSession(); // a second ending while the first runs
    QVERIFY(session.isEndingSession());
    QCOMPARE(session.endSessionSemaphore().available(), 0);
    QVERIFY(!completed);

    engine->finishEnds();
    QVERIFY(completed);
    QVERIFY(!session.isEndingSession());
    QCOMPARE(session.endSessionSemaphore().available(), 1);
    QCOMPARE(session.endedSessionCount(), 2);
}

void TestMVSession::lockWaitsAtMostTenSeconds_data() {
    // A finishAtMs of -1 matches no step of the loop, so in that row the ending stays open for the
    // full ten seconds.
    QTest::addColumn<qint64>("finishAtMs");
    QTest::addColumn<bool>("acquired");
    QTest::newRow("ending finishes after 5 s") << qint64(5000) << true;
    QTest::newRow("ending never finishes") << qint64(-1) << false;
}

void TestMVSession::lockWaitsAtMostTenSeconds() {
    QFETCH(qint64, finishAtMs);
    QFETCH(bool, acquired);
    FakeClock clock;
    MVSession session(&clock);
    auto engine = std::make_shared<ScriptedEngine>();
    session.setEngine(engine);
    session.startSession();
    session.endSession();

    std::atomic<int> result{-1};
    // Waits in a thread of its own because the main thread has to move the fake clock on
    // meanwhile.
    std::thread waiter([&] { result = session.endSessionSemaphore().tryAcquire(10000) ? 1 : 0; });
    // Real time for the thread to enter tryAcquire. If the clock moved first, the ten seconds
    // could be counted from a later start and the join below might not return.
    QTest::qWait(50);

    // Steps through 1000 to 9000 ms. In the first row the ending finishes at the fifth step, so
    // only the four steps before it expect -1; in the second row all nine do.
    for (qint64 t = 1000; t < 10000; t += 1000) {
        clock.advance(1000ms);
        if (t == finishAtMs)
            engine->finishEnds();
        QTest::qWait(30);
        if (t < finishAtMs || finishAtMs < 0)
            QCOMPARE(result.load(), -1); // still waiting at 9 s
    }
    // Brings the fake time to exactly 10000 ms, the limit given to tryAcquire.
    clock.advance(1000ms);
    waiter.join();
    QCOMPARE(result.load(), acquired ? 1 : 0);
    // Completes the ending still open in the second row before the session is destroyed. In the
    // first row the list is already empty and nothing happens.
    engine->finishEnds();
}

void TestMVSession::detachAlwaysCallsBack_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::newRow("engine detaches") << int(ScriptedEngine::Succeed) << true << 0;
    QTest::newRow("engine fails") << int(ScriptedEngine::Fail) << false << 7;
    QTest::newRow("engine throws") << int(ScriptedEngine::Throw) << false << int(MVSessionErrorDetachFailed);
    QTest::newRow("engine never answers") << int(ScriptedEngine::Silent) << false << int(MVSessionErrorDetachTimedOut);
}

void TestMVSession::detachAlwaysCallsBack() {
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QFETCH(int, code);
    FakeClock clock;
    MVSession session(&clock);
    auto engine = std::make_shared<ScriptedEngine>();
    engine->detachMode = ScriptedEngine::Mode(mode);
    session.setEngine(engine);
    session.startSession();

    std::atomic<int> calls{0};
    // Starts as the opposite of the expected value, so a callback that did not set it cannot pass.
    std::atomic<bool> success{!ok};
    std::atomic<int> errorCode{-1};
    session.deleteAndQueueSessionAndDetach(true, [&](bool s, const Error& error) {
        success = s;
        errorCode = error.code();
        ++calls;
    });
    // Moves the clock by up to 100 fake seconds and stops once the callback has come. The silent
    // engine depends on this, since only a timeout can answer for it.
    for (int i = 0; i < 100 && calls == 0; ++i) {
        clock.advance(1000ms);
        QTest::qWait(10);
    }
    QCOMPARE(calls.load(), 1);
    QCOMPARE(success.load(), ok);
    QCOMPARE(errorCode.load(), code);
    QVERIFY(!session.isSessionRunning());
    // Only the Silent mode fills kept. Its answer says success after the timeout was already
    // reported, and the call count must stay at 1.
    if (engine->kept)
        engine->kept(true, {}); // a late answer changes nothing
    QTest::qWait(20);
    QCOMPARE(calls.load(), 1);
}

void TestMVSession::detachedSessionEndsNothing() {
    auto* registered = new MVSession;
    MVSession::install(registered);
    QCOMPARE(DMSession::current(), registered);
    delete registered; // a session that goes away leaves no dangling hook
    QCOMPARE(DMSession::current(), nullptr);

    MVSession session;
    bool completed = false;
    // No session was started, so there is nothing to end: the completion gets true inside the call
    // and the count stays 0.
    session.endSessionAndRestart(true, [&](bool ok) { completed = ok; });
    QVERIFY(completed);
    QCOMPARE(session.endedSessionCount(), 0);
    QCOMPARE(session.sessionClient().isAuthorized(), false);
    QVERIFY(session.sessionClient().sessionManager() == nullptr);
}

KEYLOFT_TEST_GUILESS_MAIN(TestMVSession)
#include "tst_mvsession.moc"
