#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A queue that runs its blocks one after another on a thread of its own.
// sync() waits for the block; called from a block already running on this queue it runs
// the block inline instead of deadlocking. The destructor runs what is queued, then joins.
class SerialQueue {
public:
    explicit SerialQueue(QString name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString name() const { return m_name; }

    void sync(const std::function<void()>& block);
    void async(std::function<void()> block);

    // True when called from a block that this queue is running.
    bool isCurrent() const;

private:
    void run();

    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    std::thread m_thread;
};
