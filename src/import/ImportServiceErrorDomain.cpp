/*
 * Builds the errors an import reports, each with a description of what failed and a reason giving
 * the detail. Format and unexpected errors have fixed descriptions and take the reason from the
 * caller.
 */
#include "import/ImportServiceErrorDomain.h"

namespace ImportServiceError {

Error dataFormat(const QString& reason) {
    return Error(ImportServiceErrorDomain, ImportServiceErrorDataFormat,
                 QStringLiteral("Format error reading import data"), reason);
}

Error unexpected(const QString& reason) {
    return Error(ImportServiceErrorDomain, ImportServiceErrorUnexpected,
                 QStringLiteral("An unexpected error occurred during import"), reason);
}

// The caller's text becomes the description and the reader's description moves down to the reason;
// the reader's own domain and code are not carried over.
Error reader(const QString& sourceDescription, const Error& readerError) {
    return Error(ImportServiceErrorDomain, ImportServiceErrorReader, sourceDescription,
                 readerError.localizedDescription());
}

} // namespace ImportServiceError
