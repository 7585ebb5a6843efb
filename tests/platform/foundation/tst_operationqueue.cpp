/*
 * Checks how OperationQueue runs, cancels and finishes operations. A queue without an explicit
 * limit runs one operation after another, and one given a number runs up to that many at once, off
 * the main thread. Completion blocks and count signals come back through the main thread's event
 * loop, so the tests wait for them with QTRY macros after waitUntilAllOperationsAreFinished().
 * Where timing matters, a Gate keeps operations blocked until the test has set up the rest.
 */
#include "FoundationTests.h"

#include "platform/foundation/OperationQueue.h"

#include <QtTest>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Holds the first operation of a queue until released, so that others stay queued behind it.
struct Gate {
    std::promise<void> promise;
    // Taken from the promise above, which must therefore be declared first. It is shared because
    // several operations may wait on it.
    std::shared_future<void> opened = promise.get_future().share();
    std::function<void(Operation&)> blocker() {
        auto future = opened;
        return [future](Operation&) { future.wait(); };
    }
    // May be called once for each Gate; a second set_value() throws.
    void open() { promise.set_value(); }
};
} // namespace

// Remembers the failure its run ended with.
class ThrowingOperation : public Operation {
public:
    std::atomic<bool> throwsUnknown{false};
    QString failure;

protected:
    void main() override {
        // An int has no what() to quote, so the reason passed to mainFailed() has to be a fixed
        // text, while the runtime_error below supplies its own.
        if (throwsUnknown)
            throw 42;
        throw std::runtime_error("the disk went away");
    }
    void mainFailed(const QString& reason) override { failure = reason; }
};

class TestOperationQueue : public QObject {
    Q_OBJECT
private slots:
    // An exception out of a run is the operation's failure: it finishes, its completion runs
    // and the queue goes on with the next one.
    void exceptionEndsOnlyItsOperation() {
        OperationQueue queue(QStringLiteral("throwing"));
        auto first = std::make_shared<ThrowingOperation>();
        auto second = std::make_shared<ThrowingOperation>();
        second->throwsUnknown = true;
        bool completed = false;
        first->setCompletionBlock([&] { completed = true; });
        std::atomic<bool> after{false};
        queue.addOperation(first);
        queue.addOperation(second);
        queue.addOperation([&](Operation&) { after = true; });
        queue.waitUntilAllOperationsAreFinished();
        QVERIFY(first->isFinished() && second->isFinished() && after);
        QCOMPARE(first->failure, QStringLiteral("the disk went away"));
        QCOMPARE(second->failure, QStringLiteral("An unknown exception ended the operation."));
        // The completion is delivered by this thread's event loop, so it may still be pending
        // after the wait, and completed can be a plain bool.
        QTRY_VERIFY(completed);
    }

    void cancelledOperationNeverRuns() {
        OperationQueue queue(QStringLiteral("cancel"));
        Gate gate;
        // Fills the serial queue's one place, so queued is still waiting when it is cancelled
        // below. Opening the gate before that could let it run.
        queue.addOperation(gate.blocker());
        std::atomic<int> ran{0};
        bool completed = false;
        auto queued = std::make_shared<BlockOperation>([&](Operation&) { ++ran; });
        queued->setCompletionBlock([&] { completed = true; });
        auto early = std::make_shared<BlockOperation>([&](Operation&) { ++ran; });
        // Cancelled before it is added, whereas queued is cancelled while waiting; both have to
        // finish without a run.
        early->cancel();
        queue.addOperation(queued);
        queue.addOperation(early);
        queued->cancel();
        gate.open();
        queue.waitUntilAllOperationsAreFinished();
        QCOMPARE(ran.load(), 0);
        QVERIFY(queued->isFinished() && early->isFinished());
        QTRY_VERIFY(completed); // the completion still tells the owner it is over
    }

    void cancelAllStopsWaitingAndFlagsRunning() {
        OperationQueue queue(QStringLiteral("cancel all"));
        std::atomic<bool> started{false};
        std::atomic<bool> sawCancel{false};
        queue.addOperation([&](Operation& self) {
            started = true;
            // Cancelling does not interrupt a running operation: it sets a flag that the operation
            // has to look at.
            while (!self.isCancelled())
                std::this_thread::sleep_for(1ms);
            sawCancel = true;
        });
        std::atomic<int> ran{0};
        for (int i = 0; i < 5; ++i)
            queue.addOperation([&](Operation&) { ++ran; });
        // The first operation must be running before the cancel, or it would be dropped like the
        // others and sawCancel would stay false. The count is then 1 running and 5 waiting, 6 in
        // all.
        QTRY_VERIFY(started.load());
        QCOMPARE(queue.operationCount(), 6);
        queue.cancelAllOperations();
        queue.waitUntilAllOperationsAreFinished();
        QVERIFY(sawCancel.load());
        QCOMPARE(ran.load(), 0);
        QCOMPARE(queue.operationCount(), 0);
    }

    void serialQueueRunsOneAtATimeInOrder() {
        OperationQueue queue(QStringLiteral("serial"));
        // Has no lock: operations that do not overlap cannot push at the same time.
        std::vector<int> order;
        std::atomic<int> active{0};
        std::atomic<bool> overlapped{false};
        for (int i = 0; i < 200; ++i) {
            queue.addOperation([&, i](Operation&) {
                if (++active > 1)
                    overlapped = true;
                order.push_back(i);
                --active;
            });
        }
        queue.waitUntilAllOperationsAreFinished();
        QVERIFY(!overlapped.load());
        QCOMPARE(int(order.size()), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(order[i], i);
    }

    void concurrentQueueKeepsItsLimit() {
        OperationQueue queue(QStringLiteral("concurrent"), 3);
        std::mutex mutex;
        std::condition_variable cv;
        int active = 0;
        int peak = 0;
        for (int i = 0; i < 12; ++i) {
            queue.addOperation([&](Operation&) {
                std::unique_lock lock(mutex);
                // Counts itself in under the mutex, then waits until three are active. With a
                // limit of 3 the peak must be exactly 3; a fourth operation would raise it to 4.
                // If fewer ran together, the 200 ms would end the wait and the peak would show it,
                // instead of the test hanging.
                peak = std::max(peak, ++active);
                cv.notify_all();
                // Stay until the others have had the chance to join in.
                cv.wait_for(lock, 200ms, [&] { return active >= 3; });
                lock.unlock();
                // Sleeps unlocked but still counted as active, which gives an operation over the
                // limit time to show up.
                std::this_thread::sleep_for(2ms);
                lock.lock();
                --active;
            });
        }
        queue.waitUntilAllOperationsAreFinished();
        QCOMPARE(peak, 3);
        QCOMPARE(queue.maxConcurrentOperationCount(), 3);
    }

    void waitCoversEveryOperation() {
        OperationQueue queue(QStringLiteral("wait"), 4);
        std::atomic<int> done{0};
        // Keeps the operations alive so that their state can be checked after the queue has let go
        // of them.
        std::vector<std::shared_ptr<Operation>> operations;
        for (int i = 0; i < 20; ++i)
            operations.push_back(queue.addOperation([&](Operation&) {
                std::this_thread::sleep_for(3ms);
                ++done;
            }));
        queue.waitUntilAllOperationsAreFinished();
        QCOMPARE(done.load(), 20);
        QCOMPARE(queue.operationCount(), 0);
        QVERIFY(queue.operations().isEmpty());
        for (const auto& operation : operations)
            QVERIFY(operation->isFinished() && !operation->isExecuting());
    }

    void completionAndCountSignalsRunOnTheMainThread() {
        QThread* mainThread = QCoreApplication::instance()->thread();
        OperationQueue queue(QStringLiteral("completion"), 2);
        QList<QThread*> signalThreads;
        QList<int> counts;
        connect(&queue, &OperationQueue::operationCountChanged, this, [&](int count) {
            signalThreads.append(QThread::currentThread());
            counts.append(count);
        });
        QList<QThread*> completionThreads;
        std::atomic<int> mainsDone{0};
        std::atomic<bool> mainOnMainThread{false};
        // The operations wait until all four are queued, so the count is seen to rise and fall.
        Gate gate;
        const auto wait = gate.blocker();
        for (int i = 0; i < 4; ++i) {
            auto operation = std::make_shared<BlockOperation>([&, wait](Operation& self) {
                wait(self);
                if (QThread::currentThread() == mainThread)
                    mainOnMainThread = true;
                ++mainsDone;
            });
            operation->setCompletionBlock([&, operation] {
                QVERIFY(operation->isFinished());
                completionThreads.append(QThread::currentThread());
            });
            queue.addOperation(operation);
        }
        gate.open();
        queue.waitUntilAllOperationsAreFinished();
        QCOMPARE(mainsDone.load(), 4);
        QVERIFY(!mainOnMainThread.load());
        QTRY_COMPARE(completionThreads.size(), 4);
        for (QThread* thread : completionThreads)
            QCOMPARE(thread, mainThread);
        // With no signal yet the index is -1 and value() returns its default -1, so this keeps
        // waiting until the latest count is 0.
        QTRY_COMPARE(counts.value(counts.size() - 1, -1), 0);
        for (QThread* thread : signalThreads)
            QCOMPARE(thread, mainThread);
    }

    void destroyingTheQueueDropsWhatHasNotStarted() {
        std::atomic<int> ran{0};
        Gate gate;
        std::thread opener;
        {
            OperationQueue queue(QStringLiteral("dying"));
            queue.addOperation([&](Operation&) {
                gate.opened.wait();
                ++ran;
            });
            for (int i = 0; i < 3; ++i)
                queue.addOperation([&](Operation&) { ++ran; });
            // A third thread opens the gate, because this one goes straight into the queue's
            // destructor, and nothing here could release the blocked operation from then on.
            opener = std::thread([&] {
                std::this_thread::sleep_for(50ms);
                gate.open();
            });
        }
        opener.join();
        QCOMPARE(ran.load(), 1);
    }

    void anOperationRunsOnce() {
        OperationQueue first(QStringLiteral("first"));
        OperationQueue second(QStringLiteral("second"));
        std::atomic<int> ran{0};
        auto operation = std::make_shared<BlockOperation>([&](Operation&) { ++ran; });
        first.addOperation(operation);
        // Must come before the call that warns, and the test fails if the warning is missing.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("already added"));
        second.addOperation(operation);
        first.waitUntilAllOperationsAreFinished();
        second.waitUntilAllOperationsAreFinished();
        QCOMPARE(ran.load(), 1);
    }
};

int runOperationQueueTests(int argc, char** argv) {
    TestOperationQueue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_operationqueue.moc"
