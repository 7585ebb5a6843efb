#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// XML property lists. Values map to QVariant as: dict -> QVariantMap, array -> QVariantList,
// string -> QString, integer -> qlonglong, real -> double, true/false -> bool,
// date -> QDateTime (UTC), data -> QByteArray.
namespace PropertyList {

inline const QString ErrorDomain = QStringLiteral("PropertyListErrorDomain");
enum ErrorCode { ReadError = 1, WriteError = 2, UnsupportedValue = 3 };

// Malformed or unsupported input gives an invalid QVariant and sets `error`.
QVariant read(const QByteArray& xml, Error* error = nullptr);
QVariant readFile(const QString& path, Error* error = nullptr);

QByteArray write(const QVariant& value, Error* error = nullptr);
// Written to a temporary file and renamed over `path`.
bool writeFile(const QString& path, const QVariant& value, Error* error = nullptr);

// One value as a single line of XML, without declaration, DOCTYPE or <plist> element
// ("<integer>5</integer>"), for embedding in other text; and its reverse.
QString writeFragment(const QVariant& value, Error* error = nullptr);
QVariant readFragment(const QString& fragment, Error* error = nullptr);

} // namespace PropertyList
