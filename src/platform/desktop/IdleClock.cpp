#include "IdleClock.h"

#include "MonotonicClock.h"

IdleClock::IdleClock(const MonotonicClock& clock) : m_clock(clock), m_lastActivity(clock.now().count()) {}

void IdleClock::noteActivity() {
    m_lastActivity.store(m_clock.now().count(), std::memory_order_relaxed);
}

std::chrono::milliseconds IdleClock::lastActivity() const {
    return std::chrono::milliseconds(m_lastActivity.load(std::memory_order_relaxed));
}

std::chrono::milliseconds IdleClock::idleTime() const {
    return m_clock.now() - lastActivity();
}
