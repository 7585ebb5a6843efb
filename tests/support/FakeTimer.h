#pragma once

#include "platform/foundation/Timer.h"

#include <mutex>

class FakeClock;

// A Timer driven by FakeClock::advance(). Made by FakeClock::createTimer(). Its state is
// guarded by the clock's lock, so it may be used on any thread.
class FakeTimer : public Timer {
    Q_OBJECT
public:
    explicit FakeTimer(FakeClock* clock);
    ~FakeTimer() override;

    void start(std::chrono::milliseconds interval, bool repeating) override;
    void stop() override;
    bool isActive() const override;
    std::chrono::milliseconds interval() const override;
    bool isRepeating() const override;

    // The time at which it fires next; meaningful only while active.
    std::chrono::milliseconds deadline() const;

private:
    friend class FakeClock;
    // The clock's lock, or none once the clock is gone.
    std::unique_lock<std::recursive_mutex> guard() const;
    void fire();

    FakeClock* m_clock;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_deadline{0};
    bool m_repeating = false;
    bool m_active = false;
};
