/*
 * Converts a hot key between its dictionary form and the one-line text sent over the bus. Encoding
 * writes both numbers whatever the input, while decoding checks each layer in turn (Base64, JSON,
 * object, number types) and gives an empty map at the first mismatch.
 */
#include "platform/desktop/SidewickProtocol.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SidewickProtocol {

QString encodeHotKey(const QVariantMap& combination) {
    QJsonObject object;
    // A missing entry converts to 0, so the message has both members in any case.
    object.insert(QStringLiteral("keyCode"), combination.value(QStringLiteral("keyCode")).toLongLong());
    object.insert(QStringLiteral("modifiers"), combination.value(QStringLiteral("modifiers")).toLongLong());
    return QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
}

QVariantMap decodeHotKey(const QString& message) {
    const auto decoded = QByteArray::fromBase64Encoding(message.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    // A member that is absent or not a number, such as "12", rejects the whole message; other
    // members are ignored.
    if (!object.value(QStringLiteral("keyCode")).isDouble() || !object.value(QStringLiteral("modifiers")).isDouble())
        return {};
    return {{QStringLiteral("keyCode"), qlonglong(object.value(QStringLiteral("keyCode")).toDouble())},
            {QStringLiteral("modifiers"), qlonglong(object.value(QStringLiteral("modifiers")).toDouble())}};
}

} // namespace SidewickProtocol
