#include "platform/foundation/SteadyClock.h"

#include "platform/foundation/SystemTimer.h"

#include <algorithm>

#include <time.h>

std::chrono::milliseconds SteadyClock::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

std::chrono::milliseconds SteadyClock::nowCountingSuspend() const {
    timespec since{};
    if (clock_gettime(CLOCK_BOOTTIME, &since) != 0)
        return now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(since.tv_sec) +
                                                                 std::chrono::nanoseconds(since.tv_nsec));
}

QDateTime SteadyClock::currentDateTime() const {
    return QDateTime::currentDateTime();
}

std::unique_ptr<Timer> SteadyClock::createTimer() {
    return std::make_unique<SystemTimer>();
}

bool SteadyClock::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                            const std::function<bool()>& ready) const {
    // now() counts from the steady clock's own epoch, so the deadline is a point on it. A
    // century from now stands for "no deadline" and keeps the conversion to nanoseconds in range.
    constexpr qint64 century = qint64(100) * 365 * 24 * 3600 * 1000;
    const std::chrono::steady_clock::time_point deadline{
        std::chrono::milliseconds(std::min(deadlineMs, now().count() + century))};
    return cv.wait_until(lock, deadline, ready);
}

SteadyClock& SteadyClock::instance() {
    static SteadyClock clock;
    return clock;
}
