/*
 * Stores the clock reading of the last activity as a bare millisecond count in one atomic;
 * idleTime() is the distance from it to now.
 */
#include "platform/desktop/IdleClock.h"

#include "platform/foundation/Clock.h"

IdleClock::IdleClock(const Clock& clock) : m_clock(clock), m_lastActivity(clock.nowCountingSuspend().count()) {}

void IdleClock::noteActivity() {
    // Relaxed order is enough, since the count publishes no other data.
    m_lastActivity.store(m_clock.nowCountingSuspend().count(), std::memory_order_relaxed);
}

std::chrono::milliseconds IdleClock::lastActivity() const {
    return std::chrono::milliseconds(m_lastActivity.load(std::memory_order_relaxed));
}

std::chrono::milliseconds IdleClock::idleTime() const {
    return m_clock.nowCountingSuspend() - lastActivity();
}
