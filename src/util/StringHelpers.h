#pragma once

#include <QByteArray>
#include <QString>

// Small helpers on strings and data shared by the application's layers.
namespace StringHelpers {

// True when the text, with spaces and tabs trimmed from both ends, is empty. Line breaks count as content.
bool isBlank(const QString& text);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) as ASCII text.
QString base64EncodedString(const QByteArray& data);

} // namespace StringHelpers
