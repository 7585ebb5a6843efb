/*
 * Schedules operations onto a private thread pool. Added operations wait in a deque, and
 * startReadyLocked() moves them to the running list while there is room. A worker that is done
 * removes its operation and calls startReadyLocked() again, so the queue feeds itself. One mutex
 * guards both lists, the limit and the stopping flag; finish() and the count announcements come
 * after it is released.
 */
#include "platform/foundation/OperationQueue.h"

#include "platform/foundation/Logging.h"
#include "platform/foundation/MainThread.h"

#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <vector>

namespace {
// Set on a pool thread while it runs an operation, so that a wait for the thread's own queue can
// be recognised.
thread_local const OperationQueue* t_currentQueue = nullptr;

int effectiveCount(int count) {
    return count > 0 ? count : std::max(1, QThread::idealThreadCount());
}
} // namespace

struct OperationQueue::Private {
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::shared_ptr<Operation>> waiting;
    std::vector<std::shared_ptr<Operation>> running;
    int maxCount = 1;
    bool stopping = false;
    std::atomic<int> announcedCount{0};
    QThreadPool pool;

    int count() const { return int(waiting.size() + running.size()); }
};

OperationQueue::OperationQueue(const QString& name, int maxConcurrentOperationCount, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()), m_name(name) {
    d->maxCount = maxConcurrentOperationCount;
    d->pool.setMaxThreadCount(effectiveCount(maxConcurrentOperationCount));
    d->pool.setObjectName(name);
}

OperationQueue::~OperationQueue() {
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(d->mutex);
        // Keeps workers that end during the shutdown from starting more, and makes addOperation()
        // turn new ones away.
        d->stopping = true;
        dropped.swap(d->waiting);
    }
    for (auto& operation : dropped) {
        operation->cancel();
        operation->finish();
    }
    d->pool.waitForDone();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(d->mutex);
    return d->maxCount;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    std::lock_guard lock(d->mutex);
    d->maxCount = count;
    d->pool.setMaxThreadCount(effectiveCount(count));
    startReadyLocked();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
    if (!operation)
        return;
    // exchange() tests and marks in one step, so of two threads adding the same operation just one
    // gets past.
    if (operation->m_enqueued.exchange(true)) {
        qCWarning(lcFoundation) << "operation" << operation->name() << "was already added to a queue";
        return;
    }
    {
        std::lock_guard lock(d->mutex);
        if (d->stopping)
            return;
        d->waiting.push_back(std::move(operation));
        startReadyLocked();
    }
    announceCount();
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void(Operation&)> block, const QString& name) {
    auto operation = std::make_shared<BlockOperation>(std::move(block), name);
    addOperation(operation);
    return operation;
}

// The caller must hold the mutex. With a limit of 3 and 2 running, one waiting operation is taken
// and the loop ends.
void OperationQueue::startReadyLocked() {
    const int limit = effectiveCount(d->maxCount);
    while (!d->stopping && !d->waiting.empty() && int(d->running.size()) < limit) {
        std::shared_ptr<Operation> operation = std::move(d->waiting.front());
        d->waiting.pop_front();
        d->running.push_back(operation);
        // The lambda holds its own shared pointer, so the operation lives through start() even if
        // its adder has let go of it.
        d->pool.start([this, operation] {
            t_currentQueue = this;
            operation->start();
            t_currentQueue = nullptr;
            operationFinished(operation);
        });
    }
}

// Runs on the pool's thread; the destructor waits for the pool, so `this` outlives it.
void OperationQueue::operationFinished(const std::shared_ptr<Operation>& operation) {
    {
        std::lock_guard lock(d->mutex);
        // Removed before the next start, because the running list is what the limit is checked
        // against.
        std::erase(d->running, operation);
        startReadyLocked();
        d->idle.notify_all();
    }
    announceCount();
}

// Emits the count as it is when the signal goes out, once per change, so that signals
// from several workers cannot leave a stale count last.
void OperationQueue::announceCount() {
    auto emitIfChanged = [this] {
        const int count = operationCount();
        // exchange() returns the count announced last: going from 3 to 2 emits, while an end and
        // an addition that leave it at 3 emit nothing.
        if (d->announcedCount.exchange(count) != count)
            emit operationCountChanged(count);
    };
    // emitIfChanged holds a bare `this`, so the guarded pointer has to be tested before it is
    // called.
    MainThread::run([self = QPointer<OperationQueue>(this), emitIfChanged] {
        if (self)
            emitIfChanged();
    });
}

QList<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(d->mutex);
    QList<std::shared_ptr<Operation>> all(d->running.begin(), d->running.end());
    all.append(QList<std::shared_ptr<Operation>>(d->waiting.begin(), d->waiting.end()));
    return all;
}

int OperationQueue::operationCount() const {
    std::lock_guard lock(d->mutex);
    return d->count();
}

void OperationQueue::cancelAllOperations() {
    std::deque<std::shared_ptr<Operation>> dropped;
    {
        std::lock_guard lock(d->mutex);
        // Running operations only get their flag set; they end early if their main() polls it.
        for (auto& operation : d->running)
            operation->cancel();
        dropped.swap(d->waiting);
        if (dropped.empty())
            return;
        // With nothing running, emptying the waiting list is itself what a waiter is waiting for.
        d->idle.notify_all();
    }
    // Operations that never started finish at once, without running.
    for (auto& operation : dropped) {
        operation->cancel();
        operation->finish();
    }
    announceCount();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    if (t_currentQueue == this) {
        qCWarning(lcFoundation) << "an operation of queue" << m_name << "waited for its own queue; not waiting";
        return;
    }
    std::unique_lock lock(d->mutex);
    d->idle.wait(lock, [this] { return d->waiting.empty() && d->running.empty(); });
}
