#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;
class Timer;

// Time as the application sees it: a monotonic reading, the wall-clock date, timers, and
// timed waits on a condition. The application runs on SteadyClock; tests install a FakeClock
// and move time by hand.
class Clock {
public:
    // Answered by singleShot(): cancel() keeps the action from running if it has not yet.
    class SingleShot {
    public:
        void cancel() { m_cancelled.store(true); }
        bool isCancelled() const { return m_cancelled.load(); }

    private:
        std::atomic<bool> m_cancelled{false};
    };

    virtual ~Clock();

    // Time since an arbitrary fixed point; never goes backwards.
    virtual std::chrono::milliseconds now() const = 0;
    // Like now(), but time the computer spent suspended counts too (the idle clock reads
    // it). The same as now() unless a clock knows better.
    virtual std::chrono::milliseconds nowCountingSuspend() const { return now(); }
    // The wall-clock date and time.
    virtual QDateTime currentDateTime() const = 0;
    // A stopped timer that runs on this clock. The clock must outlive it.
    virtual std::unique_ptr<Timer> createTimer() = 0;

    qint64 monotonicMs() const { return now().count(); }

    // Runs `action` on `context`'s thread once `delayMs` have passed, unless the context is
    // gone or the handle was cancelled first. The context's thread needs an event loop.
    std::shared_ptr<SingleShot> singleShot(qint64 delayMs, QObject* context, std::function<void()> action);

    // Waits on `cv` (with `lock` held) until `ready()` answers true or this clock reaches
    // `deadlineMs` (on the monotonicMs() scale). Answers what `ready()` answered last.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                           const std::function<bool()>& ready) const = 0;

    // The clock the application uses unless it was given another one.
    static Clock& shared();
    // Installs `clock` as the shared one (null restores the system clock). The caller keeps
    // ownership and keeps it alive while installed.
    static void setShared(Clock* clock);
    // The real clock (SteadyClock::instance()).
    static Clock& system();
};
