#pragma once

#include "platform/foundation/Clock.h"

// The system's monotonic clock, with Qt timers on the calling thread's event loop.
class SteadyClock : public Clock {
public:
    std::chrono::milliseconds now() const override;
    // CLOCK_BOOTTIME, which goes on while the computer is suspended.
    std::chrono::milliseconds nowCountingSuspend() const override;
    QDateTime currentDateTime() const override;
    std::unique_ptr<Timer> createTimer() override;
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, qint64 deadlineMs,
                   const std::function<bool()>& ready) const override;

    // One shared instance for the application.
    static SteadyClock& instance();
};
