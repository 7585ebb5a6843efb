/*
 * Turns each posted statistics message into calls of up to two installed callbacks: first the sink
 * with the bare name, then the delivery with the whole map. Numbers become names and names become
 * a one-entry map, so every post ends in postObject.
 */
#include "platform/datamodel/MVStatisticsMessenger.h"

MVStatisticsMessenger& MVStatisticsMessenger::sharedMessenger() {
    static MVStatisticsMessenger messenger;
    return messenger;
}

QString MVStatisticsMessenger::nameForStatisticsAction(int action) {
    return QStringLiteral("action-%1").arg(action);
}

void MVStatisticsMessenger::postString(const QString& name, int type) {
    postObject(QVariantMap{{QStringLiteral("action"), name}}, type);
}

void MVStatisticsMessenger::postAction(int action, int type) {
    postString(nameForStatisticsAction(action), type);
}

void MVStatisticsMessenger::postObject(const QVariantMap& message, int type) {
    // Both callbacks are copied under the lock and run after its release, so one that posts again
    // or calls setSink does not deadlock on the mutex.
    Sink sink;
    Delivery delivery;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
        delivery = m_delivery;
    }
    if (sink)
        sink(message.value(QStringLiteral("action")).toString(), type);
    if (delivery)
        delivery(message, type);
}

void MVStatisticsMessenger::setSink(Sink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void MVStatisticsMessenger::setDelivery(Delivery delivery) {
    std::lock_guard lock(m_mutex);
    m_delivery = std::move(delivery);
}

bool MVStatisticsMessenger::hasDelivery() const {
    std::lock_guard lock(m_mutex);
    return bool(m_delivery);
}
