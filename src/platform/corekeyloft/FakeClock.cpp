/*
 * Keeps time as a start date plus a millisecond counter, with one-shot timers in an unsorted list
 * from which advance() takes the earliest due, holding the lock only for that pick.
 */
#include "FakeClock.h"

#include <algorithm>

struct FakeClock::Pending final : Clock::Timer {
    qint64 dueMs = 0;
    QPointer<QObject> context;
    std::function<void()> action;
    std::atomic<bool> cancelled{false};
    void cancel() override { cancelled = true; }
};

FakeClock::FakeClock(QDateTime start)
    : m_start(std::move(start))
{
}

QDateTime FakeClock::now() const
{
    return m_start.addMSecs(m_ms.load());
}

std::shared_ptr<Clock::Timer> FakeClock::singleShot(qint64 delayMs, QObject* context, std::function<void()> action)
{
    auto pending = std::make_shared<Pending>();
    // A negative delay counts as zero, and a timer due at once still waits for the next advance(),
    // be it advance(0).
    pending->dueMs = m_ms.load() + std::max<qint64>(delayMs, 0);
    pending->context = context;
    pending->action = std::move(action);
    std::lock_guard lock(m_mutex);
    m_pending.push_back(pending);
    return pending;
}

void FakeClock::advance(qint64 ms)
{
    const qint64 target = m_ms.load() + ms;
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::min_element(m_pending.begin(), m_pending.end(),
                                       [](const auto& a, const auto& b) { return a->dueMs < b->dueMs; });
            if (it == m_pending.end() || (*it)->dueMs > target)
                break;
            next = *it;
            m_pending.erase(it);
        }
        // The clock steps to each due time first: with contexts on this thread, timers at 30 and
        // 50 under advance(100) read 30 and 50, and one they add for 80 runs in this same call.
        m_ms.store(std::max(m_ms.load(), next->dueMs));
        if (next->cancelled || !next->context)
            continue;
        QMetaObject::invokeMethod(next->context, [next] {
            // Checked again because a context on another thread gets the call queued, and cancel()
            // may come in between.
            if (!next->cancelled)
                next->action();
        }, Qt::AutoConnection);
    }
    m_ms.store(target);
}

int FakeClock::pendingTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_pending.begin(), m_pending.end(), [](const auto& p) { return !p->cancelled; }));
}
