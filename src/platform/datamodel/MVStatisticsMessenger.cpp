#include "MVStatisticsMessenger.h"

MVStatisticsMessenger& MVStatisticsMessenger::sharedMessenger() {
    static MVStatisticsMessenger messenger;
    return messenger;
}

QString MVStatisticsMessenger::nameForStatisticsAction(int action) {
    return QStringLiteral("action-%1").arg(action);
}

void MVStatisticsMessenger::postString(const QString& name, int type) {
    Sink sink;
    {
        std::lock_guard lock(m_mutex);
        sink = m_sink;
    }
    if (sink)
        sink(name, type);
}

void MVStatisticsMessenger::setSink(Sink sink) {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}
