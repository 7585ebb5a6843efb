/*
 * Shows, replaces and closes desktop notices over D-Bus without waiting for the server's answers.
 * post sends the call and marks it as the latest for its identifier; postFinished records the id
 * that comes back. Two hashes map identifier to id and id to identifier and have to change
 * together, since the server's signals carry only the id. A reply that is no longer the latest,
 * after a repost or a remove, is not recorded.
 */
#include "platform/desktop/DBusDesktopNotifier.h"

#include "platform/foundation/Logging.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const qint32 kServerDefaultTimeout = -1;
} // namespace

DBusDesktopNotifier::DBusDesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : DesktopNotifier(parent), m_bus(bus) {
    if (!m_bus.isConnected())
        return;
    // Signals of the named service: Qt follows the name to whichever process owns it, also later.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(serverActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(serverNotificationClosed(uint, uint)));
}

// Qt drops the signal hooks of a receiver when it is destroyed.
DBusDesktopNotifier::~DBusDesktopNotifier() = default;

QString DBusDesktopNotifier::applicationName() const {
    return m_applicationName.isEmpty() ? QCoreApplication::applicationName() : m_applicationName;
}

bool DBusDesktopNotifier::isAvailable() const {
    if (!m_bus.isConnected())
        return false;
    QDBusConnectionInterface* busInterface = m_bus.interface();
    if (!busInterface)
        return false;
    if (busInterface->isServiceRegistered(kService).value())
        return true;
    // A service that is not running still counts as available if the bus can start it on the first
    // call.
    const QDBusReply<QStringList> activatable = busInterface->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

void DBusDesktopNotifier::post(const DesktopNotification& notification) {
    if (!m_bus.isConnected()) {
        qCWarning(lcDesktop) << "No session bus; notification not shown:" << notification.identifier;
        return;
    }
    QStringList actions;
    // The server expects a flat list of pairs, key first and label second; an empty list offers no
    // action.
    if (!notification.actionIdentifier.isEmpty())
        actions << notification.actionIdentifier << notification.actionLabel;

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The arguments are positional: name, id to replace, icon, title, body, actions, hints,
    // timeout. An id of 0 asks for a new notice.
    call << applicationName() << m_idByIdentifier.value(notification.identifier, 0u) << QString() << notification.title
         << notification.body << actions << QVariantMap() << kServerDefaultTimeout;

    const quint64 request = m_nextRequest++;
    m_pendingRequest.insert(notification.identifier, request);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const QString identifier = notification.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, request](QDBusPendingCallWatcher* w) { postFinished(w, identifier, request); });
}

void DBusDesktopNotifier::postFinished(QDBusPendingCallWatcher* watcher, const QString& identifier, quint64 request) {
    watcher->deleteLater();
    QDBusPendingReply<uint> reply = *watcher;
    // Request numbers start at 1, so the 0 returned for an identifier with nothing pending matches
    // no request.
    const bool current = m_pendingRequest.value(identifier) == request;
    if (current)
        m_pendingRequest.remove(identifier);
    if (reply.isError()) {
        qCWarning(lcDesktop) << "Unable to show notification" << identifier << "-" << reply.error().message();
        return;
    }
    const uint id = reply.value();
    // Two quick first posts both send id 0 and may get 7 and 8. When 7 arrives its request is
    // outdated, so that notice is closed, and 8 is recorded later. An outdated reply with the
    // recorded id is left alone, because closing it would take down the notice in use.
    if (!current) {
        // Superseded by a later post or removed while on its way.
        if (m_idByIdentifier.value(identifier, 0u) != id)
            close(id);
        return;
    }
    // The server may answer a replacement with a new id; the old id must then go, or its signals
    // would still be reported under this identifier.
    const uint previous = m_idByIdentifier.value(identifier, 0u);
    if (previous != 0 && previous != id)
        forget(previous);
    m_idByIdentifier.insert(identifier, id);
    m_identifierById.insert(id, identifier);
}

void DBusDesktopNotifier::remove(const QString& identifier) {
    m_pendingRequest.remove(identifier);
    const uint id = m_idByIdentifier.value(identifier, 0u);
    if (id == 0)
        return;
    // Forgotten at once and not on NotificationClosed, so that a post right after this asks for a
    // new notice.
    forget(id);
    close(id);
}

void DBusDesktopNotifier::close(uint id) {
    if (!m_bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.call(call, QDBus::NoBlock);
}

void DBusDesktopNotifier::forget(uint id) {
    const QString identifier = m_identifierById.take(id);
    // The identifier may already point to a newer id, and a late close of the old notice must not
    // wipe that entry.
    if (!identifier.isNull() && m_idByIdentifier.value(identifier, 0u) == id)
        m_idByIdentifier.remove(identifier);
}

void DBusDesktopNotifier::serverActionInvoked(uint id, const QString& action) {
    const auto it = m_identifierById.constFind(id);
    // Ids not in the hash belong to other applications' notices or to ones already forgotten.
    if (it == m_identifierById.constEnd())
        return;
    emit actionInvoked(*it, action);
}

void DBusDesktopNotifier::serverNotificationClosed(uint id, uint /*reason*/) {
    forget(id);
}
