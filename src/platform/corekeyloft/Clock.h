#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Time as the services see it: a monotonic reading in milliseconds, the wall-clock date,
// one-shot timers, and timed waits on a condition. The system clock is the real one;
// tests install a FakeClock and move time by hand.
class Clock {
public:
    virtual ~Clock() = default;

    virtual qint64 monotonicMs() const = 0;
    virtual QDateTime now() const = 0;

    // Runs `action` on `context`'s thread once `delayMs` have passed, unless the context is
    // gone or the returned handle was cancelled first.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
    };
    virtual std::shared_ptr<Timer> singleShot(qint64 delayMs, QObject* context, std::function<void()> action) = 0;

    // Waits on `cv` (with `lock` held) until `ready()` answers true or this clock reaches
    // `deadlineMs`. Answers what `ready()` answered last.
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                   const std::function<bool()>& ready) const;

    // The clock the services use unless they were given another one.
    static Clock& shared();
    // Installs `clock` as the shared one (null restores the system clock). The caller
    // keeps ownership and keeps it alive while installed.
    static void setShared(Clock* clock);
    static Clock& system();
};
