/*
 * Holds the timer state that FakeClock reads directly: start() sets a deadline from the clock's
 * present time, and the clock calls fire() when time is moved to it. A timer registers with its
 * clock when made and leaves when destroyed. A clock that goes first clears the pointer, and
 * start() then leaves the timer inactive.
 */
#include "support/FakeTimer.h"

#include "support/FakeClock.h"

#include <algorithm>

FakeTimer::FakeTimer(FakeClock* clock) : m_clock(clock) {
    m_clock->attach(this);
}

FakeTimer::~FakeTimer() {
    if (m_clock)
        m_clock->detach(this);
}

std::unique_lock<std::recursive_mutex> FakeTimer::guard() const {
    return m_clock ? std::unique_lock(m_clock->m_timerMutex) : std::unique_lock<std::recursive_mutex>();
}

void FakeTimer::start(std::chrono::milliseconds interval, bool repeating) {
    const auto lock = guard();
    // A repeating timer of no interval would fire forever within one advance().
    m_interval = repeating ? std::max(interval, std::chrono::milliseconds(1)) : interval;
    m_repeating = repeating;
    m_deadline = (m_clock ? m_clock->now() : std::chrono::milliseconds(0)) + m_interval;
    m_active = m_clock != nullptr;
}

void FakeTimer::stop() {
    const auto lock = guard();
    m_active = false;
}

bool FakeTimer::isActive() const {
    const auto lock = guard();
    return m_active;
}

std::chrono::milliseconds FakeTimer::interval() const {
    const auto lock = guard();
    return m_interval;
}

bool FakeTimer::isRepeating() const {
    const auto lock = guard();
    return m_repeating;
}

std::chrono::milliseconds FakeTimer::deadline() const {
    const auto lock = guard();
    return m_deadline;
}

// Called by the clock with its lock held.
void FakeTimer::fire() {
    // State changes before the signal, so a slot may restart, stop or delete this timer. The next
    // deadline counts from the old one: started at 0 with interval 100, advancing by 300 fires at
    // 100, 200 and 300.
    if (m_repeating)
        m_deadline += m_interval;
    else
        m_active = false;
    emit timeout();
}
