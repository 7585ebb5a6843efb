#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>

// The sender of the opt-in anonymous usage statistics. Features report numbered actions;
// each action has a stable name, and the name is posted with a type. What happens to a
// posted message is the sinks' business: with none installed it is dropped (nothing leaves
// the machine from this layer). Tests install a sink; the application installs the delivery
// queue (MVStatisticsDelivery) once the user has turned statistics on.
class MVStatisticsMessenger {
public:
    using Sink = std::function<void(const QString& name, int type)>;
    // Receives every posted message as an object: {"action": name} for postString.
    using Delivery = std::function<void(const QVariantMap& message, int type)>;

    static MVStatisticsMessenger& sharedMessenger();

    // "action-<number>" style names, stable across releases.
    static QString nameForStatisticsAction(int action);

    // May be called from any thread; the sinks run on the caller's thread.
    void postString(const QString& name, int type);
    // Posts the name of a numbered statistics action.
    void postAction(int action, int type);
    void postObject(const QVariantMap& message, int type);
    void setSink(Sink sink);
    void setDelivery(Delivery delivery);
    bool hasDelivery() const;

private:
    mutable std::mutex m_mutex;
    Sink m_sink;
    Delivery m_delivery;
};
