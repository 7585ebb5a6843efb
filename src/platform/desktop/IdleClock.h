#pragma once

#include <atomic>
#include <chrono>

class MonotonicClock;

// Time since the user's last activity, on a MonotonicClock. The application notes every
// user event (and the sync side notes its own work); the auto-lock check reads idleTime().
// noteActivity() may be called from any thread.
class IdleClock {
public:
    // Counts from construction until the first noteActivity(). The clock must outlive it.
    explicit IdleClock(const MonotonicClock& clock);

    void noteActivity();
    std::chrono::milliseconds lastActivity() const;
    std::chrono::milliseconds idleTime() const;
    const MonotonicClock& clock() const { return m_clock; }

private:
    const MonotonicClock& m_clock;
    std::atomic<std::chrono::milliseconds::rep> m_lastActivity;
};
