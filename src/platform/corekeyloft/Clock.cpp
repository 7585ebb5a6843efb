/*
 * Implements the real clock, the replaceable shared one and a timed wait that works with either.
 * Timers run through Qt's event loop on the context's thread, and cancelling only sets a flag that
 * is looked at when the timer fires.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>

namespace {

class FlagTimer final : public Clock::Timer {
public:
    void cancel() override { cancelled = true; }
    // Atomic because cancel() may be called from a thread other than the one where the timer
    // fires.
    std::atomic<bool> cancelled{false};
};

class SystemClock final : public Clock {
public:
    // Readings count from this object's construction, so they must not be compared with those of
    // another clock.
    SystemClock() { m_elapsed.start(); }
    qint64 monotonicMs() const override { return m_elapsed.elapsed(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::shared_ptr<Timer> singleShot(qint64 delayMs, QObject* context, std::function<void()> action) override
    {
        auto timer = std::make_shared<FlagTimer>();
        // QTimer takes an int here: a negative delay becomes 0, and one above INT_MAX (about 24.8
        // days) is cut to it.
        const int ms = int(std::clamp<qint64>(delayMs, 0, INT_MAX));
        auto start = [timer, ms, context, action = std::move(action)] {
            QTimer::singleShot(ms, context, [timer, action] {
                if (!timer->cancelled)
                    action();
            });
        };
        // From another thread the start is queued, so the delay counts from when the context's
        // event loop picks it up.
        if (QThread::currentThread() == context->thread())
            start();
        else
            QMetaObject::invokeMethod(context, start, Qt::QueuedConnection);
        return timer;
    }

private:
    QElapsedTimer m_elapsed;
};

std::atomic<Clock*> g_shared{nullptr};

} // namespace

bool Clock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                      const std::function<bool()>& ready) const
{
    // Waits in short real slices so that a clock moved by hand is noticed as well.
    while (!ready()) {
        const qint64 left = deadlineMs - monotonicMs();
        // A last look at the deadline, so a condition that has just come true still counts.
        if (left <= 0)
            return ready();
        // With 50 ms left, the waits are at most about 20, 20 and 10 ms. The lock is released
        // while waiting and held again when ready() runs.
        cv.wait_for(lock, std::chrono::milliseconds(std::clamp<qint64>(left, 1, 20)));
    }
    return true;
}

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

Clock& Clock::shared()
{
    Clock* clock = g_shared.load();
    return clock ? *clock : system();
}

void Clock::setShared(Clock* clock)
{
    g_shared.store(clock);
}
