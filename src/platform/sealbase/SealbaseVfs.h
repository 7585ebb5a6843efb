#pragma once

#include "SecureBytes.h"

#include <QtGlobal>

// The SQLite VFS that seals every database page and every rollback-journal record. It
// wraps the platform's default VFS; a database file opened through it starts with the
// plaintext header page (SealbaseFileHeader), which SQLite never sees.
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

    class KeyScope {
    public:
        explicit KeyScope(const SecureBytes& key); // KeySize bytes; must outlive the scope
        ~KeyScope();
        KeyScope(const KeyScope&) = delete;
        KeyScope& operator=(const KeyScope&) = delete;
    };
};
