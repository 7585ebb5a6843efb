/*
 * Runs blocks in order of arrival on a thread that the constructor starts. async() appends under
 * m_mutex and wakes run(), which takes one block at a time; sync() goes through async() and waits
 * on a future. A thread-local pointer set by run() lets isCurrent() recognise the queue's own
 * thread.
 */
#include "platform/foundation/SerialQueue.h"

#include <exception>
#include <future>

namespace {
thread_local const SerialQueue* t_currentQueue = nullptr;
}

SerialQueue::SerialQueue(QString name) : m_name(std::move(name)) {
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
}

bool SerialQueue::isCurrent() const {
    return t_currentQueue == this;
}

void SerialQueue::sync(const std::function<void()>& block) {
    if (isCurrent()) {
        block();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // References suffice because finished.get() holds this frame until the block ends; it also
    // rethrows what the block threw.
    async([&] {
        try {
            block();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void SerialQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(m_mutex);
        m_blocks.push_back(std::move(block));
    }
    m_wake.notify_one();
}

void SerialQueue::run() {
    t_currentQueue = this;
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_blocks.empty(); });
            // Stopping ends the loop only once the queue is empty.
            if (m_blocks.empty())
                return;
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
        }
        // Runs unlocked, so a block can call async() on this queue.
        block();
    }
}
