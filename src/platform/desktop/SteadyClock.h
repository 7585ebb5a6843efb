#pragma once

#include "MonotonicClock.h"

// The system's monotonic clock, with Qt timers on the calling thread's event loop.
class SteadyClock : public MonotonicClock {
public:
    std::chrono::milliseconds now() const override;
    std::unique_ptr<Timer> createTimer() override;

    // One shared instance for the application.
    static SteadyClock& instance();
};
