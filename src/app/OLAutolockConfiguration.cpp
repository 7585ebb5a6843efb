#include "OLAutolockConfiguration.h"

#include "NotificationCenter.h"

QString OLAutolockConfiguration::changeNotification() {
    return QStringLiteral("OLAutolockConfigurationChangeNotification");
}

OLAutolockConfiguration::OLAutolockConfiguration(QObject* parent) : QObject(parent) {}

void OLAutolockConfiguration::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

void OLAutolockConfiguration::setInterval(double seconds) {
    if (seconds == m_interval)
        return;
    m_interval = seconds;
    changed();
}

void OLAutolockConfiguration::changed() {
    NotificationCenter::defaultCenter().post(changeNotification(), this);
}
