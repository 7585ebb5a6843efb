#pragma once

#include "Clock.h"

#include <atomic>
#include <mutex>
#include <vector>

// A clock that moves only when told to. Timers fire, on their context's thread, when
// advance() passes their time.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(12, 0)));

    qint64 monotonicMs() const override { return m_ms.load(); }
    QDateTime now() const override;
    std::shared_ptr<Timer> singleShot(qint64 delayMs, QObject* context, std::function<void()> action) override;

    void advance(qint64 ms);
    int pendingTimerCount() const;

private:
    struct Pending;
    std::atomic<qint64> m_ms{0};
    QDateTime m_start;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Pending>> m_pending;
};
