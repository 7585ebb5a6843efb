#include "support/FakeClock.h"

#include "support/FakeTimer.h"

#include <algorithm>
#include <thread>

// A waitUntil() caller, on its own stack while it waits.
struct FakeClock::Waiter {
    std::mutex* mutex;
    std::condition_variable* cv;
    qint64 deadlineMs;
    bool woken = false;
};

FakeClock::FakeClock(std::chrono::milliseconds start, QDateTime startDate)
    : m_now(start.count()), m_start(start), m_startDate(std::move(startDate)) {}

FakeClock::~FakeClock() {
    std::lock_guard lock(m_timerMutex);
    for (FakeTimer* timer : std::as_const(m_timers))
        timer->m_clock = nullptr;
}

std::chrono::milliseconds FakeClock::now() const {
    return std::chrono::milliseconds(m_now.load());
}

QDateTime FakeClock::currentDateTime() const {
    return m_startDate.addMSecs((now() - m_start).count());
}

std::unique_ptr<Timer> FakeClock::createTimer() {
    return std::make_unique<FakeTimer>(this);
}

void FakeClock::advance(std::chrono::milliseconds by) {
    moveTime(by, true);
}

void FakeClock::setNow(std::chrono::milliseconds t) {
    moveTime(t, false);
}

void FakeClock::moveTime(std::chrono::milliseconds t, bool relative) {
    {
        std::lock_guard lock(m_timerMutex);
        const std::chrono::milliseconds target = relative ? now() + t : t;
        if (target < now())
            return;
        ++m_moving;
        // A timer's slot may start, stop or delete timers (itself included): look again after each one.
        while (FakeTimer* due = nextDue(target)) {
            m_now.store(due->m_deadline.count());
            due->fire();
        }
        // A slot may have moved time beyond the target already.
        m_now.store(std::max(now(), target).count());
        if (--m_moving > 0)
            return;
    }
    wakeWaiters();
}

void FakeClock::attach(FakeTimer* timer) {
    std::lock_guard lock(m_timerMutex);
    m_timers.append(timer);
}

void FakeClock::detach(FakeTimer* timer) {
    std::lock_guard lock(m_timerMutex);
    m_timers.removeOne(timer);
}

FakeTimer* FakeClock::nextDue(std::chrono::milliseconds until) const {
    FakeTimer* best = nullptr;
    for (FakeTimer* timer : m_timers) {
        if (!timer->m_active || timer->m_deadline > until)
            continue;
        if (!best || timer->m_deadline < best->m_deadline)
            best = timer;
    }
    return best;
}

bool FakeClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                          const std::function<bool()>& ready) const {
    Waiter waiter{lock.mutex(), &cv, deadlineMs};
    {
        std::lock_guard guard(m_waiterMutex);
        m_waiters.append(&waiter);
    }
    bool answer = ready();
    while (!answer && monotonicMs() < deadlineMs) {
        cv.wait(lock);
        answer = ready();
    }
    {
        std::lock_guard guard(m_waiterMutex);
        m_waiters.removeOne(&waiter);
    }
    return answer;
}

void FakeClock::wakeWaiters() const {
    // A registered waiter holds its mutex except while it sleeps in cv.wait(). So once that
    // mutex can be taken, the waiter sleeps and the notification cannot be lost; it stays
    // registered (and its mutex and condition alive) while m_waiterMutex is held.
    for (;;) {
        std::unique_lock guard(m_waiterMutex);
        const qint64 nowMs = monotonicMs();
        auto due = std::find_if(m_waiters.begin(), m_waiters.end(),
                                [nowMs](const Waiter* w) { return !w->woken && w->deadlineMs <= nowMs; });
        if (due == m_waiters.end())
            return;
        Waiter* waiter = *due;
        if (waiter->mutex->try_lock()) {
            waiter->woken = true;
            waiter->cv->notify_all();
            waiter->mutex->unlock();
        } else {
            guard.unlock();
            std::this_thread::yield();
        }
    }
}
