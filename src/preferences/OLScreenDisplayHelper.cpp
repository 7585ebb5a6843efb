/*
 * Answers from a replaceable function when one is set, otherwise from logind, and treats a failed
 * lookup as an open lid.
 */
#include "preferences/OLScreenDisplayHelper.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QVariant>

namespace {
// Kept as a function-local static, built on first use, so the override can be set or read even
// while other statics are being initialised.
std::function<bool()>& overrideAnswer() {
    static std::function<bool()> answer;
    return answer;
}
} // namespace

bool OLScreenDisplayHelper::isBuiltInDisplayActive() {
    if (overrideAnswer())
        return overrideAnswer()();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return true;
    QDBusInterface login(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                         QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!login.isValid())
        return true;
    const QVariant closed = login.property("LidClosed");
    return !(closed.isValid() && closed.toBool());
}

void OLScreenDisplayHelper::setBuiltInDisplayActiveOverride(std::function<bool()> answer) {
    overrideAnswer() = std::move(answer);
}
