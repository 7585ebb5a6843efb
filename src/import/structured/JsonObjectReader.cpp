/*
 * Fetches a key that must hold a value, reporting absence and null under different error codes.
 */
#include "import/structured/JsonObjectReader.h"

#include "import/structured/JsonDecodingError.h"

#include <QCoreApplication>

JsonValueReader JsonObjectReader::required(QStringView key) const {
    JsonValueReader value = member(key);
    // Undefined means the key is absent; an explicit null is a value of its own, tested next.
    if (value.value().isUndefined())
        throw JsonDecodingFailure(
            JsonDecodingErrorCode::keyNotFound, value.path(),
            QCoreApplication::translate("JsonDecoding", "The required key %1 is missing.").arg(value.path()));
    if (value.value().isNull())
        throw JsonDecodingFailure(
            JsonDecodingErrorCode::valueNotFound, value.path(),
            QCoreApplication::translate("JsonDecoding", "The required key %1 is null.").arg(value.path()));
    return value;
}
