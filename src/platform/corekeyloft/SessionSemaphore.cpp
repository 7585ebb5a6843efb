/*
 * Guards a count with a mutex and wakes waiting threads through a condition variable, with
 * deadlines measured on the clock's monotonic time.
 */
#include "platform/corekeyloft/SessionSemaphore.h"

#include "platform/foundation/Clock.h"

SessionSemaphore::SessionSemaphore(Clock* clock, int count) : m_clock(clock), m_count(count) {}

Clock& SessionSemaphore::clock() const {
    return m_clock ? *m_clock : Clock::shared();
}

bool SessionSemaphore::tryAcquire(qint64 timeoutMs) {
    std::unique_lock lock(m_mutex);
    const qint64 deadline = clock().monotonicMs() + timeoutMs;
    if (!clock().waitUntil(lock, m_changed, deadline, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

void SessionSemaphore::release() {
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
    }
    // All waiters wake and test the count again; those that find it at 0 go on waiting until their
    // deadline.
    m_changed.notify_all();
}

int SessionSemaphore::available() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}
