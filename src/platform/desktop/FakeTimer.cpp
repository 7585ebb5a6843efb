/*
 * Keeps a deadline measured on the fake clock, which calls fire() when its time gets there.
 */
#include "FakeTimer.h"

#include "FakeMonotonicClock.h"

#include <algorithm>

FakeTimer::FakeTimer(FakeMonotonicClock* clock) : m_clock(clock) {
    m_clock->attach(this);
}

FakeTimer::~FakeTimer() {
    if (m_clock)
        m_clock->detach(this);
}

void FakeTimer::start(std::chrono::milliseconds interval, bool repeating) {
    // A repeating timer of no interval would fire forever within one advance().
    m_interval = repeating ? std::max(interval, std::chrono::milliseconds(1)) : interval;
    m_repeating = repeating;
    m_deadline = (m_clock ? m_clock->now() : std::chrono::milliseconds(0)) + m_interval;
    m_active = m_clock != nullptr;
}

void FakeTimer::stop() {
    m_active = false;
}

// The state is settled before timeout(), so a slot may stop, restart or delete the timer. A repeat
// counts from the old deadline.
void FakeTimer::fire() {
    if (m_repeating)
        m_deadline += m_interval;
    else
        m_active = false;
    emit timeout();
}
