#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The application's bridge to the helper agent. The agent and the application talk through
// signals on the session bus; the agent owns helperAgentServiceName() while it runs.
class OLHKRegistrationManager : public QObject {
    Q_OBJECT
public:
    static OLHKRegistrationManager& defaultManager();

    explicit OLHKRegistrationManager(QObject* parent = nullptr);

    static QString helperAgentServiceName();  // the agent's well-known bus name
    static QString notificationPath();        // object path the notifications are sent from
    static QString notificationInterface();   // interface of the notification signals
    static QString hotKeyPressedNotification(); // "MVOHelperAgentHotKeyPressed"

    // True when a process owns the agent's bus name on the session bus.
    static bool isHelperAgentRunning();

    // Called for each press of the agent's hot key (the application delegate installs it).
    void setHotKeyPressedHandler(std::function<void()> handler) { m_hotKeyPressed = std::move(handler); }

    // Starts observing the agent's hot-key presses; does nothing after the first call.
    void observeAgentNotifications();
    bool isObservingAgentNotifications() const { return m_observing; }

private slots:
    void agentHotKeyPressed();

private:
    std::function<void()> m_hotKeyPressed;
    bool m_observing = false;
};
