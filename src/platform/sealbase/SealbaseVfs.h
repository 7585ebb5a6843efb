#pragma once

#include "platform/foundation/SecureBytes.h"

#include <QByteArray>
#include <QtGlobal>

struct sqlite3;

// The SQLite VFS that seals every database page and keeps the rollback journal
// authenticated. It wraps the platform's default VFS; a database file opened through it
// starts with the plaintext header page (SealbaseFileHeader), which SQLite never sees.
//
// Format 2 files (see SealbaseFileHeader) are bound to their version: every page's tag is
// kept in memory, checked on each read against the tags the header's digest covers, and
// the header (commit counter, page count, digest) is rewritten at each commit. The journal
// keeps each original page exactly as it was sealed on disk, and its first header carries
// the transaction's mark, the commit counter it started from and a tag. A journal found
// at open is checked as a whole before anything of it reaches the database: it must belong
// to this file and to its current version, and putting its pages back must give exactly
// the version the header states; then it is played back here, else the open fails as
// tampering and the database stays as it is. Format 1 files are read as before.
//
// The key reaches the VFS outside of any SQL: the opener places it in a KeyScope on its
// own thread right before sqlite3_open_v2 or an ATTACH, and the VFS takes it when SQLite
// opens the file.
class SealbaseVfs {
public:
    // The registered VFS name (registers it on first use).
    static const char* name();

    // Pages that failed authentication on this thread so far.
    static quint64 tamperCount();

    struct Version {
        int format = 0; // 0 when the schema is not a sealed file
        quint64 commitCounter = 0;
        QByteArray fileId;
    };
    // The version of the sealed file behind `schema` of `db`.
    static Version versionOf(sqlite3* db, const char* schema = "main");

    class KeyScope {
    public:
        explicit KeyScope(const SecureBytes& key); // KeySize bytes; must outlive the scope
        ~KeyScope();
        KeyScope(const KeyScope&) = delete;
        KeyScope& operator=(const KeyScope&) = delete;
    };
};
