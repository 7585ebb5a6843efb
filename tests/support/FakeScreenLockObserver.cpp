/*
 * Starts and stops set one observing flag and are counted even when repeated; a simulated lock is
 * emitted only while observing.
 */
#include "support/FakeScreenLockObserver.h"

void FakeScreenLockObserver::start() {
    m_observing = true;
    ++m_starts;
}

void FakeScreenLockObserver::stop() {
    m_observing = false;
    ++m_stops;
}

bool FakeScreenLockObserver::simulateScreenLock() {
    if (!m_observing)
        return false;
    emit screenLocked();
    return true;
}
