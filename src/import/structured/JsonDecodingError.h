#pragma once

#include "platform/foundation/Error.h"

#include <QString>

// Errors of the structured-export loaders: a file that cannot be read, and a file whose JSON
// does not fit the model. Their texts name keys and positions in the file, never values.
inline const QString FileReadingErrorDomain = QStringLiteral("FileReadingErrorDomain");
inline const QString JSONDecodingErrorDomain = QStringLiteral("JSONDecodingErrorDomain");

enum class JsonDecodingErrorCode {
    dataCorrupted = 1, // not JSON, or too large or too deep to read
    keyNotFound = 2,   // a required key is missing
    valueNotFound = 3, // a required key is null
    typeMismatch = 4,  // a value of another type, or a number that does not fit
};

// Thrown while one file is decoded; the loader catches it, so that no part of a failed file
// is ever returned.
class JsonDecodingFailure {
public:
    JsonDecodingFailure(JsonDecodingErrorCode code, const QString& path, const QString& reason);

    const Error& error() const { return m_error; }

private:
    Error m_error;
};
