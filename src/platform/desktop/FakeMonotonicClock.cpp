/*
 * Runs timers on a time that moves only through advance() and setNow(). Each FakeTimer attaches
 * itself when built and detaches when destroyed. setNow() keeps asking nextDue() for the earliest
 * deadline up to the target and fires that timer.
 */
#include "FakeMonotonicClock.h"

#include "FakeTimer.h"

FakeMonotonicClock::FakeMonotonicClock(std::chrono::milliseconds start) : m_now(start) {}

// A timer may outlive the clock; the null pointer tells its destructor not to detach.
FakeMonotonicClock::~FakeMonotonicClock() {
    for (FakeTimer* timer : std::as_const(m_timers))
        timer->m_clock = nullptr;
}

std::chrono::milliseconds FakeMonotonicClock::now() const {
    return m_now;
}

std::unique_ptr<Timer> FakeMonotonicClock::createTimer() {
    return std::make_unique<FakeTimer>(this);
}

void FakeMonotonicClock::advance(std::chrono::milliseconds by) {
    setNow(m_now + by);
}

void FakeMonotonicClock::setNow(std::chrono::milliseconds t) {
    if (t < m_now)
        return;
    // A timer's slot may start, stop or delete timers (itself included): look again after each one.
    while (FakeTimer* due = nextDue(t)) {
        // With a repeating 10 ms timer started at 0, advance(25) fires at 10 and at 20, then ends
        // at 25.
        m_now = due->m_deadline;
        due->fire();
    }
    m_now = t;
}

void FakeMonotonicClock::attach(FakeTimer* timer) {
    m_timers.append(timer);
}

void FakeMonotonicClock::detach(FakeTimer* timer) {
    m_timers.removeOne(timer);
}

FakeTimer* FakeMonotonicClock::nextDue(std::chrono::milliseconds until) const {
    FakeTimer* best = nullptr;
    for (FakeTimer* timer : m_timers) {
        if (!timer->m_active || timer->m_deadline > until)
            continue;
        // Strictly less, so the timer created first wins a tie.
        if (!best || timer->m_deadline < best->m_deadline)
            best = timer;
    }
    return best;
}
