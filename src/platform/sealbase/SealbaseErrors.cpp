/*
 * Sorts failures into the layer's own codes. A failed SQLite call enters through fromSqlite, which
 * picks the code and takes the message while it is still current; make then pairs the code with a
 * translated sentence for the user.
 */
#include "platform/sealbase/SealbaseErrors.h"

#include "platform/sealbase/SealbaseManager.h"

#include <QCoreApplication>

#include <sqlite3.h>

namespace {
QString describe(int code) {
    switch (code) {
    case SealbaseErrorNotOpen:
        return QCoreApplication::translate("SealbaseManager", "The database is not open.");
    case SealbaseErrorWrongPassword:
        return QCoreApplication::translate("SealbaseManager", "The password is not correct for this database.");
    case SealbaseErrorNotADatabase:
        return QCoreApplication::translate("SealbaseManager", "The file is not a readable Keyloft database.");
    case SealbaseErrorTampered:
        return QCoreApplication::translate("SealbaseManager", "The database file is damaged or has been modified.");
    case SealbaseErrorSql:
        return QCoreApplication::translate("SealbaseManager", "The database statement failed.");
    case SealbaseErrorIo:
        return QCoreApplication::translate("SealbaseManager", "The database file could not be read or written.");
    case SealbaseErrorInvalidPassword:
        return QCoreApplication::translate("SealbaseManager", "The password must not be blank.");
    case SealbaseErrorExists:
        return QCoreApplication::translate("SealbaseManager", "A database already exists at this location.");
    }
    // Reached by a code that has no case above, since the switch takes a plain int.
    return QCoreApplication::translate("SealbaseManager", "Unknown database error.");
}
} // namespace

Error SealbaseErrors::make(int code, const QString& reason) {
    return Error(SealbaseErrorDomain, code, describe(code), reason);
}

// The message is read at once, because a later call on `db` replaces it; without a connection the
// general text for `rc` serves.
Error SealbaseErrors::fromSqlite(int rc, sqlite3* db, bool tampered) {
    const QString reason = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Tested before the mask below, which would reduce SQLITE_IOERR_AUTH to SQLITE_IOERR and
    // report a plain input/output failure.
    if (tampered || rc == SQLITE_IOERR_AUTH)
        return make(SealbaseErrorTampered, reason);
    // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff gives 10,
    // SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
        return make(SealbaseErrorTampered, reason);
    case SQLITE_NOTADB:
        return make(SealbaseErrorNotADatabase, reason);
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return make(SealbaseErrorIo, reason);
    // A busy database or a failed constraint ends here too, told apart by the reason text.
    default:
        return make(SealbaseErrorSql, reason);
    }
}
