#pragma once

#include "platform/foundation/Error.h"

#include <QString>

struct sqlite3;

// Builds the layer's errors: one description per code, SQLite's message as failure reason.
namespace SealbaseErrors {
Error make(int code, const QString& reason = {});
// Maps a failed SQLite result; `tampered` when a page failed authentication meanwhile.
Error fromSqlite(int rc, sqlite3* db, bool tampered);
} // namespace SealbaseErrors
