/*
 * Plays the desktop's notification service on a FakeBus connection. Incoming calls are only
 * recorded, in notices and closed, for the test to inspect; nothing is signalled back until the
 * test calls invokeAction or reportClosed.
 */
#include "FakeNotificationServer.h"

#include "FakeBus.h"

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

FakeNotificationServer::FakeNotificationServer(FakeBus& bus) : m_bus(bus) {
    bus.connection().registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    bus.claim(QStringLiteral("org.freedesktop.Notifications"));
}

uint FakeNotificationServer::Notify(const QString& application, uint replaces, const QString& /*icon*/,
                                    const QString& title, const QString& body, const QStringList& actions,
                                    const QVariantMap& /*hints*/, int /*timeout*/) {
    // With m_nextId starting at 41, the first new notice gets 42. A replacing call keeps the id it
    // names and uses up no number, so 0 can't be handed out as a new id here.
    const uint id = replaces != 0 ? replaces : ++m_nextId;
    notices.append({application, replaces, title, body, actions, id});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    closed.append(id);
}

void FakeNotificationServer::invokeAction(uint id, const QString& action) {
    m_bus.emitSignal(kPath, kInterface, QStringLiteral("ActionInvoked"), {id, action});
}

void FakeNotificationServer::reportClosed(uint id) {
    m_bus.emitSignal(kPath, kInterface, QStringLiteral("NotificationClosed"), {id, 2u});
}
