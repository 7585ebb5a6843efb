#pragma once

#include "platform/foundation/Error.h"

#include <QString>

struct sqlite3;

// Error domain of the encrypted database layer.
inline const QString SealbaseErrorDomain = QStringLiteral("SealbaseErrorDomain");

enum SealbaseErrorCode {
    SealbaseErrorNotOpen = 1,
    SealbaseErrorWrongPassword = 2,
    SealbaseErrorNotADatabase = 3, // truncated, foreign or unreadable header
    SealbaseErrorTampered = 4,     // a page failed its authentication tag
    SealbaseErrorSql = 5,          // the statement failed; failureReason holds SQLite's message
    SealbaseErrorIo = 6,           // disk full, read-only folder, rename failed ...
    SealbaseErrorInvalidPassword = 7,
    SealbaseErrorExists = 8,
};

// Builds the layer's errors: one description per code, SQLite's message as failure reason.
namespace SealbaseErrors {
Error make(int code, const QString& reason = {});
// Maps a failed SQLite result; `tampered` when a page failed authentication meanwhile.
Error fromSqlite(int rc, sqlite3* db, bool tampered);
} // namespace SealbaseErrors
