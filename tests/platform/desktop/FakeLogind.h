#pragma once

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QStringList>

class FakeBus;

// logind's Manager, enough to find a session: by process id or by session id ("auto" included).
class FakeLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Serves on the bus under the real name and path.
    explicit FakeLogind(FakeBus& bus);

    QHash<uint, QString> sessionByProcess;
    QHash<QString, QString> sessionById;
    QStringList calls; // "GetSessionByPID <pid>", "GetSession <id>"

public slots:
    QDBusObjectPath GetSessionByPID(uint pid);
    QDBusObjectPath GetSession(const QString& id);

private:
    QDBusObjectPath answer(const QString& path, const QString& errorName);
};
