#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

class Clock;

// A counting semaphore whose timed waits run on a Clock, so a test can drive the timeout.
// The session holds its one count while a session is ending; whoever must wait for the end
// takes it (with a timeout) and gives it back when done.
class SessionSemaphore {
public:
    explicit SessionSemaphore(Clock* clock = nullptr, int count = 1);

    // Takes one count, waiting at most `timeoutMs` on the clock. 0 does not wait.
    bool tryAcquire(qint64 timeoutMs = 0);
    void release();
    int available() const;

private:
    Clock& clock() const;

    Clock* m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count;
};
