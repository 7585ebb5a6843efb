#pragma once

#include "platform/foundation/Clock.h"

#include <QList>

class FakeTimer;

// A clock for tests: time stands still until the test moves it, and moving it fires the
// clock's timers that fall due on the way, in deadline order, each with now() at its own
// deadline, then wakes the waitUntil() callers whose deadline has passed.
//
// Time may be moved on one thread while others read it, wait on it or use its timers. A
// timer's timeout is emitted on the thread that moves time (queued to receivers on other
// threads); do not move time while holding a mutex that a waiter on this clock waits with.
class FakeClock : public Clock {
public:
    explicit FakeClock(std::chrono::milliseconds start = std::chrono::milliseconds(0),
                       QDateTime startDate = QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    ~FakeClock() override;

    std::chrono::milliseconds now() const override;
    // The start date plus the time moved since construction.
    QDateTime currentDateTime() const override;
    std::unique_ptr<Timer> createTimer() override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                   const std::function<bool()>& ready) const override;

    void advance(std::chrono::milliseconds by);
    // Moves time to t; a t before now() is ignored, since the clock is monotonic.
    void setNow(std::chrono::milliseconds t);

private:
    friend class FakeTimer;
    struct Waiter;

    // Moves time to t, or by t if relative; waiters are woken once the outermost move ends.
    void moveTime(std::chrono::milliseconds t, bool relative);
    void attach(FakeTimer* timer);
    void detach(FakeTimer* timer);
    FakeTimer* nextDue(std::chrono::milliseconds until) const;
    void wakeWaiters() const;

    std::atomic<std::chrono::milliseconds::rep> m_now;
    const std::chrono::milliseconds m_start;
    const QDateTime m_startDate;

    // Guards the timers and their state. Held while a timer fires, so that a slot may start,
    // stop or delete timers on the same thread while no other thread deletes one under it.
    mutable std::recursive_mutex m_timerMutex;
    QList<FakeTimer*> m_timers; // in creation order, which breaks ties between equal deadlines
    int m_moving = 0;           // nesting of setNow() (a slot may move time again)

    mutable std::mutex m_waiterMutex;
    mutable QList<Waiter*> m_waiters;
};
