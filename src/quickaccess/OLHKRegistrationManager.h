#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QDBusMessage;

// The application's bridge to the helper agent, Sidewick. The two talk through signals on the
// session bus (SidewickProtocol); the agent owns helperAgentServiceName() while it runs and the
// application owns its own name, so that the agent knows whether to signal it or start it.
// Only signals from the owner of the agent's name are acted on.
class OLHKRegistrationManager : public QObject {
    Q_OBJECT
public:
    static OLHKRegistrationManager& defaultManager();

    explicit OLHKRegistrationManager(QObject* parent = nullptr);
    ~OLHKRegistrationManager() override;

    static QString helperAgentServiceName();    // the agent's well-known bus name
    static QString notificationPath();          // object path the agent's signals come from
    static QString notificationInterface();     // interface of the signals
    static QString hotKeyPressedNotification(); // "MVOHelperAgentHotKeyPressed"
    static QString hotKeyChangedNotification(); // "MVOHelperAgentHotKeyChanged"
    static constexpr int CurrentAgentVersion = 3;

    // True when a process owns the agent's bus name on the session bus.
    static bool isHelperAgentRunning();
    // The agent's program: beside this one, or in the build tree's agent folder, or on PATH.
    static QString helperAgentExecutable();
    // The program the login item starts; helperAgentExecutable() unless set.
    QString helperAgentProgram() const;
    void setHelperAgentProgram(const QString& program) { m_agentProgram = program; }

    // Called for each press of the agent's hot key (the application delegate installs it).
    void setHotKeyPressedHandler(std::function<void()> handler) { m_hotKeyPressed = std::move(handler); }

    // Once per run: converts an old stored hot key, takes the application's bus name and
    // starts observing the agent's presses.
    void observeAgentNotifications();
    void ignoreAgentNotifications();
    bool isObservingAgentNotifications() const { return m_observing; }

    // Tells the agent the hot key to hold ({"keyCode", "modifiers"}); an empty map withdraws it.
    // The group's defaults keep it too, for an agent that starts later.
    void registerHotKey(const QVariantMap& combination);

    // Enables the agent as a login item (its autostart entry) and starts it, then announces the
    // stored hot key to it a second later; or removes the entry. Keeps OLPreferenceLaunchAtLoginKey.
    void launchAtLogin(bool enabled);
    // Asks the user to set the agent up again (an older set-up); Dismiss records the version.
    void promptToUpdateSidewickAgentScript();
    // The hot key announcement after enabling waits this long (1 s).
    void setAnnounceDelayMs(int ms) { m_announceDelayMs = ms; }

signals:
    // A press was acted on (after the sender check).
    void hotKeyPressed();

private slots:
    void agentHotKeyPressed(const QDBusMessage& message);

private:
    bool startHelperAgent();

    std::function<void()> m_hotKeyPressed;
    bool m_observing = false;
    int m_announceDelayMs = 1000;
    QString m_agentProgram;
};
