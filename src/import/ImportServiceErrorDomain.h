#pragma once

#include "platform/foundation/Error.h"

// The error domain of import failures. Descriptions are fixed English texts.
inline const QString ImportServiceErrorDomain = QStringLiteral("ImportServiceErrorDomain");

enum ImportServiceErrorCode {
    ImportServiceErrorDataFormat = 1, // an ISDataFormatException
    ImportServiceErrorUnexpected = 2, // any other exception
    ImportServiceErrorReader = -13,   // the CSV reader failed, wrapped by importers that say so
};

namespace ImportServiceError {
Error dataFormat(const QString& reason);
Error unexpected(const QString& reason);
// `sourceDescription` names the source ("Unable to process LastPass CSV"); the reason is the
// reader's own description.
Error reader(const QString& sourceDescription, const Error& readerError);
} // namespace ImportServiceError
