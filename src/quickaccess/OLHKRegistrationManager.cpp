#include "OLHKRegistrationManager.h"

#include "Logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

OLHKRegistrationManager& OLHKRegistrationManager::defaultManager() {
    static OLHKRegistrationManager* manager = new OLHKRegistrationManager;
    return *manager;
}

OLHKRegistrationManager::OLHKRegistrationManager(QObject* parent) : QObject(parent) {}

QString OLHKRegistrationManager::helperAgentServiceName() {
    return QStringLiteral("app.keyloft.Sidewick");
}

QString OLHKRegistrationManager::notificationPath() {
    return QStringLiteral("/app/keyloft/Sidewick");
}

QString OLHKRegistrationManager::notificationInterface() {
    return QStringLiteral("app.keyloft.Sidewick");
}

QString OLHKRegistrationManager::hotKeyPressedNotification() {
    return QStringLiteral("MVOHelperAgentHotKeyPressed");
}

bool OLHKRegistrationManager::isHelperAgentRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(helperAgentServiceName()).value();
}

void OLHKRegistrationManager::observeAgentNotifications() {
    if (m_observing)
        return;
    m_observing = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcQuickAccess) << "No session bus: the helper agent's hot key cannot be observed";
        return;
    }
    // Any sender: the agent may restart under a new unique name.
    bus.connect(QString(), notificationPath(), notificationInterface(), hotKeyPressedNotification(), this,
                SLOT(agentHotKeyPressed()));
}

void OLHKRegistrationManager::agentHotKeyPressed() {
    if (m_hotKeyPressed)
        m_hotKeyPressed();
}
