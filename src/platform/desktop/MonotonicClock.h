#pragma once

#include <chrono>
#include <memory>

class Timer;

// Monotonic time and the timers that run on it. The application uses SteadyClock; tests
// use FakeMonotonicClock and move time by hand.
class MonotonicClock {
public:
    virtual ~MonotonicClock();

    // Time since an arbitrary fixed point; never goes backwards.
    virtual std::chrono::milliseconds now() const = 0;
    // A stopped timer that runs on this clock. The clock must outlive it.
    virtual std::unique_ptr<Timer> createTimer() = 0;
};
