#pragma once

#include "platform/desktop/DesktopNotifier.h"

#include <QDBusConnection>
#include <QHash>

class QDBusPendingCallWatcher;

// DesktopNotifier over org.freedesktop.Notifications on the session bus. It remembers the
// server's id of each of our notices, so that a repost replaces the shown notice, remove()
// closes it, and ActionInvoked is reported only for ids it handed out to us.
class DBusDesktopNotifier : public DesktopNotifier {
    Q_OBJECT
public:
    explicit DBusDesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DBusDesktopNotifier() override;

    // Whether the service runs or can be started; asks the bus daemon (a short blocking call).
    bool isAvailable() const override;
    void post(const DesktopNotification& notification) override;
    void remove(const QString& identifier) override;

    // The application name sent with each notice; the application's name unless set.
    QString applicationName() const;
    void setApplicationName(const QString& name) { m_applicationName = name; }

private slots:
    void serverActionInvoked(uint id, const QString& action);
    void serverNotificationClosed(uint id, uint reason);

private:
    void postFinished(QDBusPendingCallWatcher* watcher, const QString& identifier, quint64 request);
    void close(uint id);
    void forget(uint id);

    QDBusConnection m_bus;
    QString m_applicationName;
    QHash<QString, uint> m_idByIdentifier;
    QHash<uint, QString> m_identifierById;
    // The latest post of an identifier whose reply is still due. A reply for an older request,
    // or for an identifier removed meanwhile, is closed at once.
    QHash<QString, quint64> m_pendingRequest;
    quint64 m_nextRequest = 1;
};
