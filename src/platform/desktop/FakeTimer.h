#pragma once

#include "Timer.h"

class FakeMonotonicClock;

// A Timer driven by FakeMonotonicClock::advance(). Made by FakeMonotonicClock::createTimer().
class FakeTimer : public Timer {
    Q_OBJECT
public:
    explicit FakeTimer(FakeMonotonicClock* clock);
    ~FakeTimer() override;

    void start(std::chrono::milliseconds interval, bool repeating) override;
    void stop() override;
    bool isActive() const override { return m_active; }
    std::chrono::milliseconds interval() const override { return m_interval; }
    bool isRepeating() const override { return m_repeating; }

    // The time at which it fires next; meaningful only while active.
    std::chrono::milliseconds deadline() const { return m_deadline; }

private:
    friend class FakeMonotonicClock;
    void fire();

    FakeMonotonicClock* m_clock;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_deadline{0};
    bool m_repeating = false;
    bool m_active = false;
};
