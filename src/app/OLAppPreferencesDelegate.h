/*
 * Gives the preference panes a narrow interface to the application, so that they need neither the
 * configuration class nor the registration manager. The configuration is borrowed from the caller.
 */
#pragma once

#include "preferences/OLPreferencesDelegate.h"

class OLAutolockConfiguration;

// The preference panes' view of the application: the delegate's auto-lock configuration and
// the helper agent.
class OLAppPreferencesDelegate final : public OLPreferencesDelegate {
public:
    explicit OLAppPreferencesDelegate(OLAutolockConfiguration& configuration) : m_configuration(configuration) {}

    bool isAutolockEnabled() const override;
    void setAutolockEnabled(bool enabled) override;
    float autolockTimerInterval() const override;
    void setAutolockTimerInterval(float seconds) override;
    bool saveAutolockConfiguration() override;
    bool isHelperAgentRunning() const override;
    void launchAtLogin(bool enabled) override;
    void registerHotKey(const QVariantMap& combination) override;
    QString hotKeyUnavailableReason() const override;

private:
    // Held by reference and not owned: the configuration must outlive this object.
    OLAutolockConfiguration& m_configuration;
};
