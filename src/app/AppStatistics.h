#pragma once

#include <QString>

#include <functional>
#include <memory>

class AppDelegate;
class MVStatisticsDelivery;

// The opt-in anonymous usage statistics of the application: made when the user turns them on,
// delivered only while unlocked, opted in and on a reachable network.
class AppStatistics {
public:
    explicit AppStatistics(AppDelegate& app);
    ~AppStatistics();

    void enableStatisticsCollection();
    bool shouldDeliverQueuedMessages() const;
    static QString machineModel();
    MVStatisticsDelivery* statisticsDelivery() const { return m_statistics.get(); }
    void setNetworkReachable(std::function<bool()> reachable) { m_networkReachable = std::move(reachable); }

private:
    AppDelegate& m_app;
    std::unique_ptr<MVStatisticsDelivery> m_statistics;
    std::function<bool()> m_networkReachable;
};
