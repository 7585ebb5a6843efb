#pragma once

#include "platform/desktop/ScreenLockObserver.h"

// A ScreenLockObserver for tests: the test locks the "screen" by hand.
class FakeScreenLockObserver : public ScreenLockObserver {
    Q_OBJECT
public:
    using ScreenLockObserver::ScreenLockObserver;

    void start() override;
    void stop() override;
    bool isObserving() const override { return m_observing; }

    // Emits screenLocked() when observing, as the desktop would; returns whether it did.
    bool simulateScreenLock();
    int startCount() const { return m_starts; }
    int stopCount() const { return m_stops; }

private:
    bool m_observing = false;
    int m_starts = 0;
    int m_stops = 0;
};
