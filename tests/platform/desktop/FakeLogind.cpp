/*
 * Answers logind's session look-ups from tables the test fills in. Each call is logged before it
 * is answered, so failed look-ups show up in the log too.
 */
#include "FakeLogind.h"

#include "FakeBus.h"

FakeLogind::FakeLogind(FakeBus& bus) {
    // The object is registered before the name is claimed, so a caller that sees the name finds
    // the object there.
    bus.connection().registerObject(QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::ExportAllSlots);
    bus.claim(QStringLiteral("org.freedesktop.login1"));
}

QDBusObjectPath FakeLogind::GetSessionByPID(uint pid) {
    calls << QStringLiteral("GetSessionByPID %1").arg(pid);
    return answer(sessionByProcess.value(pid), QStringLiteral("org.freedesktop.login1.NoSessionForPID"));
}

QDBusObjectPath FakeLogind::GetSession(const QString& id) {
    calls << QStringLiteral("GetSession %1").arg(id);
    return answer(sessionById.value(id), QStringLiteral("org.freedesktop.login1.NoSuchSession"));
}

QDBusObjectPath FakeLogind::answer(const QString& path, const QString& errorName) {
    if (path.isEmpty()) {
        sendErrorReply(errorName, QStringLiteral("not found"));
        // sendErrorReply has already answered the call and turned off the automatic reply, so this
        // empty path is not sent.
        return {};
    }
    return QDBusObjectPath(path);
}
