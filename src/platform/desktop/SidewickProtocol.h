#pragma once

#include <QString>
#include <QVariantMap>

// What passes between Keyloft and its helper agent, Sidewick, on the session bus. Each owns a
// well-known name; each acts only on signals whose sender owns the other's name.
//   Keyloft -> agent: signal MVOHelperAgentHotKeyChanged on keyloftPath(), one string argument
//     (the hot key, encodeHotKey()) or none (withdraw the hot key).
//   agent -> Keyloft: signal MVOHelperAgentHotKeyPressed on agentPath(), no arguments.
// When Keyloft does not run, the agent writes the sentinel file launchedViaHotKey in the group
// container and starts Keyloft.
namespace SidewickProtocol {

inline QString agentServiceName() {
    return QStringLiteral("app.keyloft.Sidewick");
}
inline QString keyloftServiceName() {
    return QStringLiteral("app.keyloft.Keyloft");
}
inline QString agentPath() {
    return QStringLiteral("/app/keyloft/Sidewick");
}
inline QString keyloftPath() {
    return QStringLiteral("/app/keyloft/Keyloft");
}
inline QString interfaceName() {
    return QStringLiteral("app.keyloft.Sidewick");
}
inline QString hotKeyChangedSignal() {
    return QStringLiteral("MVOHelperAgentHotKeyChanged");
}
inline QString hotKeyPressedSignal() {
    return QStringLiteral("MVOHelperAgentHotKeyPressed");
}

// The hot key's message: the Base64 text of the compact JSON object {"keyCode", "modifiers"}
// (the stored form of the hot key: a Qt key number and the hot-key modifier flags).
QString encodeHotKey(const QVariantMap& combination);
// The dictionary of a message; empty when the text is not one.
QVariantMap decodeHotKey(const QString& message);

} // namespace SidewickProtocol
