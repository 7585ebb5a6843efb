#pragma once

#include <atomic>
#include <chrono>

class Clock;

// Time since the user's last activity, on a Clock, counting time the computer was suspended.
// The application notes every user event (and the sync side notes its own work); the auto-lock
// check reads idleTime(). noteActivity() may be called from any thread.
class IdleClock {
public:
    // Counts from construction until the first noteActivity(). The clock must outlive it.
    explicit IdleClock(const Clock& clock);

    void noteActivity();
    std::chrono::milliseconds lastActivity() const;
    std::chrono::milliseconds idleTime() const;
    const Clock& clock() const { return m_clock; }

private:
    const Clock& m_clock;
    std::atomic<std::chrono::milliseconds::rep> m_lastActivity;
};
