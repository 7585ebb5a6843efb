#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeBus;

// org.freedesktop.Notifications as a desktop serves it: hands out ids, records calls, and
// sends ActionInvoked / NotificationClosed when the test says so.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationServer(FakeBus& bus);

    struct Notice {
        QString application;
        uint replaces = 0;
        QString title;
        QString body;
        QStringList actions;
        uint id = 0;
    };
    QList<Notice> notices;
    QList<uint> closed;

    void invokeAction(uint id, const QString& action);
    void reportClosed(uint id);

public slots:
    uint Notify(const QString& application, uint replaces, const QString& icon, const QString& title,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

private:
    FakeBus& m_bus;
    uint m_nextId = 41;
};
