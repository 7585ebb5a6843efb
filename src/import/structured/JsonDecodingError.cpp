/*
 * Packs a decoding failure into an Error: one fixed translated sentence, the caller's specific
 * reason, and the path under `codingPath`.
 */
#include "import/structured/JsonDecodingError.h"

#include <QCoreApplication>

JsonDecodingFailure::JsonDecodingFailure(JsonDecodingErrorCode code, const QString& path, const QString& reason)
    : m_error(JSONDecodingErrorDomain, int(code),
              QCoreApplication::translate("JsonDecoding", "The file is not in the expected format."), reason,
              QVariantMap{{QStringLiteral("codingPath"), path}}) {}
