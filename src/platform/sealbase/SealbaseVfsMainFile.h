#pragma once

#include "platform/foundation/SecureBytes.h"
#include "platform/sealbase/SealbaseVfsVersion.h"

#include <sqlite3.h>

// The database files of SealbaseVfs: the plaintext header page, then one sealed page per
// SQLite page. Format 2 pages are checked against the tags of the file's version (see
// SealbaseVfsVersion.h); the header is rewritten at the commit. Private to the encrypted
// database layer: SealbaseVfs puts these methods in its table for the main database files.
class SealbaseVfsMainFile {
public:
    // Checks the file's header against the pending `key` and, for format 2, settles a
    // left-over journal and loads the version. SQLITE_OK with the cipher set, or the failure.
    static int open(SealbaseVfsDetail::SealFile* s, const char* name, const SecureBytes* key);

    // The sqlite3_io_methods of a database file.
    static int read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off);
    static int write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off);
    static int truncate(sqlite3_file* f, sqlite3_int64 size);
    static int fileSize(sqlite3_file* f, sqlite3_int64* size);
    static int sync(sqlite3_file* f, int flags);
    static int unlock(sqlite3_file* f, int level);
    static int fileControl(sqlite3_file* f, int op, void* arg);
    static int sectorSize(sqlite3_file*);
    static int deviceCharacteristics(sqlite3_file*);

private:
    static int readPage(SealbaseVfsDetail::SealFile* s, sqlite3_int64 index, unsigned char* page);
    static int listPreviousTag(SealbaseVfsDetail::SealFile* s, quint32 page);
};
