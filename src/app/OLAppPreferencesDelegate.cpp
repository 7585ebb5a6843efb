/*
 * Passes the preference panes' requests on to the auto-lock configuration, the helper agent's
 * registration manager and the X11 display. It keeps no settings of its own, so a change made here
 * is seen by whoever else uses the same configuration.
 */
#include "app/OLAppPreferencesDelegate.h"

#include "app/OLAutolockConfiguration.h"
#include "quickaccess/OLHKRegistrationManager.h"
#include "platform/desktop/X11Display.h"

bool OLAppPreferencesDelegate::isAutolockEnabled() const {
    return m_configuration.isEnabled();
}

void OLAppPreferencesDelegate::setAutolockEnabled(bool enabled) {
    m_configuration.setEnabled(enabled);
}

float OLAppPreferencesDelegate::autolockTimerInterval() const {
    return m_configuration.timerInterval();
}

void OLAppPreferencesDelegate::setAutolockTimerInterval(float seconds) {
    m_configuration.setTimerInterval(seconds);
}

// The two setters change only the configuration in memory; without this call their values are not
// written to the preferences store. False means that the write failed.
bool OLAppPreferencesDelegate::saveAutolockConfiguration() {
    return m_configuration.saveConfiguration();
}

bool OLAppPreferencesDelegate::isHelperAgentRunning() const {
    return OLHKRegistrationManager::isHelperAgentRunning();
}

void OLAppPreferencesDelegate::launchAtLogin(bool enabled) {
    OLHKRegistrationManager::defaultManager().launchAtLogin(enabled);
}

void OLAppPreferencesDelegate::registerHotKey(const QVariantMap& combination) {
    OLHKRegistrationManager::defaultManager().registerHotKey(combination);
}

QString OLAppPreferencesDelegate::hotKeyUnavailableReason() const {
    return X11Display::unavailableReason();
}
