#pragma once

#include "MonotonicClock.h"

#include <QList>

class FakeTimer;

// A clock for tests: time stands still until the test moves it, and moving it fires the
// clock's timers that fall due on the way, in deadline order, each with now() at its own
// deadline.
class FakeMonotonicClock : public MonotonicClock {
public:
    explicit FakeMonotonicClock(std::chrono::milliseconds start = std::chrono::milliseconds(0));
    ~FakeMonotonicClock() override;

    std::chrono::milliseconds now() const override;
    std::unique_ptr<Timer> createTimer() override;

    void advance(std::chrono::milliseconds by);
    // Moves time to t; a t before now() is ignored, since the clock is monotonic.
    void setNow(std::chrono::milliseconds t);

private:
    friend class FakeTimer;
    void attach(FakeTimer* timer);
    void detach(FakeTimer* timer);
    FakeTimer* nextDue(std::chrono::milliseconds until) const;

    std::chrono::milliseconds m_now;
    QList<FakeTimer*> m_timers; // in creation order, which breaks ties between equal deadlines
};
