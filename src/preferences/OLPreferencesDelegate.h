#pragma once

#include <QVariantMap>

// What the preference panes ask of the application: the auto-lock settings of the open
// database, the update check and the helper agent. The application registers its
// implementation at start-up; tests register a recording one. Without one, the auto-lock
// controls show the defaults and change nothing.
class OLPreferencesDelegate {
public:
    virtual ~OLPreferencesDelegate() = default;

    static OLPreferencesDelegate* shared();
    static void setShared(OLPreferencesDelegate* delegate);

    virtual bool isAutolockEnabled() const = 0;
    virtual void setAutolockEnabled(bool enabled) = 0;
    virtual float autolockTimerInterval() const = 0; // seconds
    virtual void setAutolockTimerInterval(float seconds) = 0;
    // Writes both auto-lock settings into the database; false when the database refused.
    virtual bool saveAutolockConfiguration() = 0;

    // A user-initiated check for updates with the update framework's own interface.
    virtual void checkForUpdates() {}

    // The helper agent that owns the global hot key.
    virtual bool isHelperAgentRunning() const { return false; }
    // Enables or disables the agent as a login item; keeps OLPreferenceLaunchAtLoginKey.
    virtual void launchAtLogin(bool enabled) { (void)enabled; }
    // Announces the hot key (its stored form) to the agent.
    virtual void registerHotKey(const QVariantMap& combination) { (void)combination; }
    // Why the hot key and typing cannot work in this session (Wayland without X11), or empty.
    virtual QString hotKeyUnavailableReason() const { return {}; }
};
