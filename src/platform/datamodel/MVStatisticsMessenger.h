#pragma once

#include <QString>

#include <functional>
#include <mutex>

// The sender of the opt-in anonymous usage statistics. Features report numbered actions;
// each action has a stable name, and the name is posted with a type. What happens to a
// posted string is the sink's business: the default sink drops it (nothing leaves the
// machine from this layer), and tests or a collector install their own.
class MVStatisticsMessenger {
public:
    using Sink = std::function<void(const QString& name, int type)>;

    static MVStatisticsMessenger& sharedMessenger();

    // "action-<number>" style names, stable across releases.
    static QString nameForStatisticsAction(int action);

    // May be called from any thread; the sink runs on the caller's thread.
    void postString(const QString& name, int type);
    void setSink(Sink sink);

private:
    std::mutex m_mutex;
    Sink m_sink;
};
