/*
 * Holds the auto-lock switch and interval in memory, announces changes and moves both values to
 * and from the preferences in the database. Loading goes through the same setters as a user's
 * change, so observers hear of loaded values too. Setting a value does not save it;
 * saveConfiguration must be called for that.
 */
#include "app/OLAutolockConfiguration.h"

#include "platform/datamodel/DMPreferences.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/sealbase/SealbaseManager.h"

QString OLAutolockConfiguration::changeNotification() {
    return QStringLiteral("OLAutolockConfigurationChangeNotification");
}

QString OLAutolockConfiguration::whatChangedKey() {
    return QStringLiteral("OLAutolockConfigurationWhatChangedKey");
}

// This text is the key under which the value is stored, so changing it would leave earlier saved
// settings unfound.
QString OLAutolockConfiguration::dbStorageKeyIsEnabled() {
    return QStringLiteral("OLAutolockEnabledPreferenceKey");
}

QString OLAutolockConfiguration::dbStorageKeyTimerDuration() {
    return QStringLiteral("OLAutolockTimerDurationPreferenceKey");
}

OLAutolockConfiguration::OLAutolockConfiguration(QObject* parent) : QObject(parent) {}

// An unchanged value returns early, so observers are notified only of real changes.
void OLAutolockConfiguration::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed(QStringLiteral("enabled"));
}

void OLAutolockConfiguration::setTimerInterval(float seconds) {
    if (seconds == m_timerInterval)
        return;
    m_timerInterval = seconds;
    changed(QStringLiteral("timerInterval"));
}

// Posted after the member is set, so an observer that reads the configuration sees the new value.
// The user info names the changed property, "enabled" or "timerInterval".
void OLAutolockConfiguration::changed(const QString& what) {
    NotificationCenter::defaultCenter().post(changeNotification(), this, {{whatChangedKey(), what}});
}

QString OLAutolockConfiguration::storedText(bool enabled) {
    return enabled ? QStringLiteral("1") : QStringLiteral("0");
}

QString OLAutolockConfiguration::storedText(float seconds) {
    // The shortest form that reads back as the same float: 300 is "300", 90.5 is "90.5".
    const QString brief = QString::number(double(seconds), 'g', 7);
    // Nine significant digits always bring a float back exactly; seven often do. 16777216 becomes
    // "1.677722e+07" with seven, which reads back as 16777220, so "16777216" is stored instead.
    return brief.toFloat() == seconds ? brief : QString::number(double(seconds), 'g', 9);
}

// A null manager means the shared one. A value that is absent or null leaves the current setting
// alone.
void OLAutolockConfiguration::loadConfiguration(SealbaseManager* manager) {
    DMPreferences preferences(manager ? manager : SealbaseManager::sharedManager());
    const QString scope = KeyloftPaths::applicationIdentifier();
    const QVariant enabled = preferences.value(scope, dbStorageKeyIsEnabled());
    // Any nonzero number means enabled; text that is not a number converts to 0 and so means
    // disabled.
    if (enabled.isValid() && !enabled.isNull())
        setEnabled(enabled.toString().trimmed().toDouble() != 0.0);
    const QVariant interval = preferences.value(scope, dbStorageKeyTimerDuration());
    bool ok = false;
    const float seconds = interval.toString().trimmed().toFloat(&ok);
    // Unlike the switch above, an interval that does not parse is ignored and the current one
    // stays.
    if (interval.isValid() && !interval.isNull() && ok)
        setTimerInterval(seconds);
}

bool OLAutolockConfiguration::saveConfiguration(SealbaseManager* manager) const {
    DMPreferences preferences(manager ? manager : SealbaseManager::sharedManager());
    const QString scope = KeyloftPaths::applicationIdentifier();
    // The interval is written only if the switch was stored, so false can also mean that the
    // switch was saved and the interval was not.
    const bool ok = preferences.setValue(scope, dbStorageKeyIsEnabled(), storedText(m_enabled)) &&
                    preferences.setValue(scope, dbStorageKeyTimerDuration(), storedText(m_timerInterval));
    if (!ok)
        qCWarning(lcApp) << "Unable to save the auto-lock settings";
    return ok;
}
