/*
 * Implements the blank test and the Base64 conversion.
 */
#include "StringHelpers.h"

namespace StringHelpers {

// Empty text never enters the loop and counts as blank.
bool isBlank(const QString& text) {
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

QString base64EncodedString(const QByteArray& data) {
    return QString::fromLatin1(data.toBase64());
}

} // namespace StringHelpers
