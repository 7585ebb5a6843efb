/*
 * Registers an SQLite VFS that wraps the default one and encrypts what reaches the disk. Each open
 * file is a SealFile with the base VFS's own file object behind it in the same memory. vfsOpen
 * picks one of three method tables: main database, rollback journal, or plain pass-through for
 * super-journals. The key reaches a database open through the thread's KeyScope, and a journal
 * clones the cipher of its database. In format 2 the first journal header starts a transaction,
 * and deleting the journal states the new version in the database header before the file goes.
 */
#include "platform/sealbase/SealbaseVfs.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseMemory.h"
#include "platform/sealbase/SealbasePageCipher.h"
#include "platform/sealbase/SealbaseRandom.h"
#include "platform/sealbase/SealbaseVfsMainFile.h"
#include "platform/sealbase/SealbaseVfsVersion.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace SealbaseVfsDetail {
// Kept per thread, so that a caller sees the failures of its own SQLite calls and not those of
// connections used on other threads.
thread_local quint64 t_tamperCount = 0;
sqlite3_vfs* g_base = nullptr;
std::mutex g_writersMutex;
// Maps a database's name to the open file that is writing it, so that vfsDelete, which is given
// only a journal's name, can find it. Guarded by g_writersMutex; the pointers are not owned.
std::map<std::string, SealFile*> g_writers;

void noteTamper(const char* what, sqlite3_int64 where) {
    ++t_tamperCount;
    qCWarning(lcSealbase) << "A sealed" << what << "failed its authentication check at" << where;
}

// --- shared methods --------------------------------------------------------------------

int xClose(sqlite3_file* f) {
    SealFile* s = seal(f);
    if (s->state) {
        // Changes outside a transaction get their version written now, while the real file is
        // still open. A transaction still marked as running is not committed by a close.
        if (s->state->dirty && s->state->transaction.isEmpty())
            commitVersion(s);
        std::lock_guard lock(g_writersMutex);
        auto it = g_writers.find(s->state->name);
        // Another connection to the same database may have taken the entry since, so only an entry
        // that points to this file is removed.
        if (it != g_writers.end() && it->second == s)
            g_writers.erase(it);
    }
    // The file is closed before cipher and state go, and its result is returned only after
    // everything has been released, so a failing close does not leak them.
    int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
    delete s->cipher;
    s->cipher = nullptr;
    if (s->state) {
        closePageList(*s->state);
        delete s->state;
        s->state = nullptr;
    }
    if (s->scratch) {
        std::memset(s->scratch, 0, PageSize);
        delete[] s->scratch;
        s->scratch = nullptr;
    }
    return rc;
}

int xSync(sqlite3_file* f, int flags) {
    // This and the following methods hand the call to the real file unchanged; they must pass
    // s->real, because the base methods expect their own file object.
    return seal(f)->real->pMethods->xSync(seal(f)->real, flags);
}
int xLock(sqlite3_file* f, int l) {
    return seal(f)->real->pMethods->xLock(seal(f)->real, l);
}
int xUnlock(sqlite3_file* f, int l) {
    return seal(f)->real->pMethods->xUnlock(seal(f)->real, l);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return seal(f)->real->pMethods->xCheckReservedLock(seal(f)->real, out);
}
int xSectorSize(sqlite3_file* f) {
    return seal(f)->real->pMethods->xSectorSize(seal(f)->real);
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return seal(f)->real->pMethods->xDeviceCharacteristics(seal(f)->real);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return seal(f)->real->pMethods->xFileControl(seal(f)->real, op, arg);
}

// --- pass-through files (super-journals: file names only) -------------------------------

int passRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return seal(f)->real->pMethods->xRead(seal(f)->real, buf, amt, off);
}
int passWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    return seal(f)->real->pMethods->xWrite(seal(f)->real, buf, amt, off);
}
int passTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return seal(f)->real->pMethods->xTruncate(seal(f)->real, size);
}
int passFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return seal(f)->real->pMethods->xFileSize(seal(f)->real, size);
}
} // namespace SealbaseVfsDetail

namespace {
using namespace SealbaseVfsDetail;

// Borrowed from the KeyScope alive on this thread; null outside one.
thread_local const SecureBytes* t_pendingKey = nullptr;

sqlite3_vfs g_vfs;

constexpr size_t realOffset() {
    // Rounds the size of SealFile up to a multiple of 16, so that the base file object behind it
    // is aligned: a size of 100 gives 115 & ~15 = 112.
    return (sizeof(SealFile) + 15) & ~size_t(15);
}

// --- rollback journals -------------------------------------------------------------------
// A journal record is a page number, the page image and a checksum. The image is exactly
// one page long, and the checksum samples bytes outside the reserved area. Format 1 seals
// the image in place; format 2 keeps the page exactly as it is sealed in the database (its
// tag is then one the header's digest covers) and marks the first header.

int journalPageNumber(SealFile* s, sqlite3_int64 off, quint32* page) {
    // SQLite writes the page number just before the image, so it is already in the journal when
    // the image is written or read. An offset below 4 leaves no room for it.
    unsigned char number[4];
    if (off < 4 || passRead(&s->base, number, 4, off - 4) != SQLITE_OK)
        return SQLITE_IOERR_READ;
    *page = be32(number);
    return SQLITE_OK;
}

int journalRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    int rc = passRead(f, buf, amt, off);
    // Only reads of exactly one page are sealed images. Headers, page numbers and checksums are
    // returned as stored, and so are errors and short reads.
    if (rc != SQLITE_OK || amt != PageSize)
        return rc;
    auto* page = static_cast<unsigned char*>(buf);
    // No database means format 1, where the image was sealed for its offset in the journal.
    if (!s->database) {
        if (!s->cipher->open(page, JournalDomain, static_cast<quint64>(off))) {
            noteTamper("journal record", off);
            return SQLITE_IOERR_AUTH;
        }
        return SQLITE_OK;
    }
    quint32 number = 0;
    if ((rc = journalPageNumber(s, off, &number)) != SQLITE_OK)
        return rc;
    // In format 2 the image is a copy of the sealed database page, so it opens with the page
    // domain and the page number, wherever it stands in the journal. The error stops SQLite from
    // playing the record back.
    if (!s->cipher->open(page, PageDomain, number)) {
        noteTamper("journal record", off);
        return SQLITE_IOERR_AUTH;
    }
    return SQLITE_OK;
}

int journalWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    if (!s->database) { // format 1
        if (amt != PageSize)
            return passWrite(f, buf, amt, off); // journal header, page numbers, checksums
        if (!s->cipher->seal(static_cast<const unsigned char*>(buf), s->scratch, JournalDomain,
                             static_cast<quint64>(off)))
            return SQLITE_IOERR_WRITE;
        return passWrite(f, s->scratch, PageSize, off);
    }
    // In format 2 the journal keeps its transaction state in the database's VersionState, so the
    // database file must stay open as long as its journal is written.
    SealFile* db = s->database;
    VersionState& v = *db->state;
    if (amt == PageSize) {
        quint32 page = 0;
        if (int rc = journalPageNumber(s, off, &page); rc != SQLITE_OK)
            return rc;
        // SQLite's plain image is not used; the sealed page is read back from the database
        // instead. Page numbers start at 1, so page 3 lies at HeaderSize + 2 * PageSize and its
        // tag is v.tags[2]. Zero is ruled out before the subtraction. If the tag on disk differs
        // from the remembered one, the write fails, as the record would not be the page that the
        // version covers.
        if (page == 0 || page > v.tags.size() ||
            db->real->pMethods->xRead(db->real, s->scratch, PageSize,
                                      HeaderSize + sqlite3_int64(page - 1) * PageSize) != SQLITE_OK ||
            std::memcmp(s->scratch + PageSize - TagSize, v.tags[page - 1].data(), TagSize) != 0) {
            qCWarning(lcSealbase) << "Cannot journal page" << page << "as it is on disk";
            return SQLITE_IOERR_WRITE;
        }
        v.journaled.insert(page);
        return passWrite(f, s->scratch, PageSize, off);
    }
    if (amt == JournalHeaderWrite && off % JournalHeaderWrite == 0) { // a header; the first starts a transaction
        // `buf` belongs to SQLite and is const, so the marks go into a copy.
        QByteArray header(static_cast<const char*>(buf), amt);
        auto* b = reinterpret_cast<unsigned char*>(header.data());
        if (off == 0) {
            // A fresh random mark tells this transaction's journal from one left by an earlier
            // transaction. If no random bytes are to be had, the write fails before any state has
            // changed.
            QByteArray transaction(SealbaseFileHeader::TransactionIdSize, '\0');
            if (!SealbaseRandom::fill(reinterpret_cast<unsigned char*>(transaction.data()),
                                      SealbaseFileHeader::TransactionIdSize))
                return SQLITE_IOERR_WRITE;
            v.transaction = transaction;
            // What was gathered for the previous transaction is dropped before this one journals
            // its first page.
            v.journaled.clear();
            v.listed.clear();
            closePageList(v);
            s->journalHeaders.clear();
            becomeWriter(db);
        }
        // A later header belongs to the transaction begun at offset 0; without one there is
        // nothing to mark it with.
        if (v.transaction.isEmpty())
            return SQLITE_IOERR_WRITE;
        markJournalHeader(v, quint64(off), b);
        // The marked header is kept by offset, because SQLite later rewrites only its first 12
        // bytes and the mark has to be made again over the whole header.
        std::memcpy(s->journalHeaders[off].data(), b, SqliteHeaderBytes);
        return passWrite(f, header.constData(), amt, off);
    }
    if (amt == 12 && s->journalHeaders.count(off)) { // magic and record count, now final
        unsigned char header[MarkEnd];
        // Rebuilds the header from the kept copy, puts the new 8 magic bytes and 4 count bytes
        // over its start and marks it again. The disk then gets MarkEnd bytes where SQLite asked
        // for 12.
        std::memcpy(header, s->journalHeaders[off].data(), SqliteHeaderBytes);
        std::memcpy(header, buf, 12);
        markJournalHeader(v, quint64(off), header);
        std::memcpy(s->journalHeaders[off].data(), header, SqliteHeaderBytes);
        return passWrite(f, header, MarkEnd, off); // one write: never a count without its tag
    }
    return passWrite(f, buf, amt, off); // page numbers, checksums
}

// Version-1 methods (no shared memory, so no WAL; no memory mapping): the file kinds differ
// only in how bytes reach the disk.
struct FileKind {
    int (*read)(sqlite3_file*, void*, int, sqlite3_int64);
    int (*write)(sqlite3_file*, const void*, int, sqlite3_int64);
    int (*truncate)(sqlite3_file*, sqlite3_int64);
    int (*fileSize)(sqlite3_file*, sqlite3_int64*);
    int (*sync)(sqlite3_file*, int);
    int (*lock)(sqlite3_file*, int);
    int (*unlock)(sqlite3_file*, int);
    int (*fileControl)(sqlite3_file*, int, void*);
    int (*sectorSize)(sqlite3_file*);
    int (*deviceCharacteristics)(sqlite3_file*);
};

constexpr sqlite3_io_methods methodsFor(const FileKind& k) {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xClose = xClose;
    m.xRead = k.read;
    m.xWrite = k.write;
    m.xTruncate = k.truncate;
    m.xSync = k.sync;
    m.xFileSize = k.fileSize;
    m.xLock = k.lock;
    m.xUnlock = k.unlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = k.fileControl;
    m.xSectorSize = k.sectorSize;
    m.xDeviceCharacteristics = k.deviceCharacteristics;
    return m;
}

// The address of this table also identifies our database files: openJournal compares against it
// before it treats a file as a SealFile.
const sqlite3_io_methods g_mainMethods = methodsFor(
    {SealbaseVfsMainFile::read, SealbaseVfsMainFile::write, SealbaseVfsMainFile::truncate,
     SealbaseVfsMainFile::fileSize, SealbaseVfsMainFile::sync, xLock, SealbaseVfsMainFile::unlock,
     SealbaseVfsMainFile::fileControl, SealbaseVfsMainFile::sectorSize, SealbaseVfsMainFile::deviceCharacteristics});
const sqlite3_io_methods g_journalMethods =
    methodsFor({journalRead, journalWrite, passTruncate, passFileSize, xSync, xLock, xUnlock, xFileControl, xSectorSize,
                xDeviceCharacteristics});
const sqlite3_io_methods g_passMethods = methodsFor({passRead, passWrite, passTruncate, passFileSize, xSync, xLock,
                                                     xUnlock, xFileControl, xSectorSize, xDeviceCharacteristics});

int openJournal(SealFile* s, const char* name) {
    // SQLite finds the database's file object from the journal name it passed to xOpen, so `name`
    // must be that very pointer and not a copy. The method table is checked before the cast, and
    // without a cipher there is nothing to seal the journal with.
    sqlite3_file* dbFile = sqlite3_database_file_object(name);
    if (!dbFile || dbFile->pMethods != &g_mainMethods || !seal(dbFile)->cipher)
        return SQLITE_CANTOPEN;
    SealFile* db = seal(dbFile);
    // The journal owns this clone, and xClose deletes it. Sharing the database's cipher would free
    // it twice.
    s->cipher = db->cipher->clone().release();
    // Without version state the database is of format 1; s->database stays null, which is how
    // journalRead and journalWrite tell the formats apart.
    if (!db->state)
        return SQLITE_OK;
    s->database = db;
    // A journal SQLite is about to play back (one another connection left): the same check
    // as at open. A stale one is emptied, so that nothing of it is played back.
    sqlite3_int64 size = 0;
    s->real->pMethods->xFileSize(s->real, &size);
    if (size <= 0)
        return SQLITE_OK;
    // The limit of 2^30 = 1073741824 bytes also keeps the size within the int that xRead takes.
    if (size > (sqlite3_int64(1) << 30))
        return SQLITE_IOERR_READ; // far beyond any journal of ours
    QByteArray journal(static_cast<qsizetype>(size), '\0');
    if (s->real->pMethods->xRead(s->real, journal.data(), static_cast<int>(size), 0) != SQLITE_OK)
        return SQLITE_IOERR_READ;
    std::map<quint32, QByteArray> originals;
    std::vector<quint32> listedPages;
    QByteArray transaction;
    // Only the verdict counts here; the pages and the transaction found are dropped. A forged
    // journal fails the open, a stale one is cut to zero length, and any other is left for SQLite
    // to play back.
    switch (examineJournal(db, journal, &originals, &listedPages, &transaction)) {
    case Verdict::Forged:
        return SQLITE_IOERR_AUTH;
    case Verdict::Stale:
        return s->real->pMethods->xTruncate(s->real, 0);
    default:
        return SQLITE_OK;
    }
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    // SQLite provides the memory, szOsFile bytes of it, so the object is built in place and never
    // deleted.
    auto* s = new (f) SealFile{};
    s->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + realOffset());
    const bool isDatabase = flags & SQLITE_OPEN_MAIN_DB;
    const bool isJournal = flags & SQLITE_OPEN_MAIN_JOURNAL;
    if (!name || !(isDatabase || isJournal || (flags & SQLITE_OPEN_SUPER_JOURNAL))) {
        // Temporary files and WAL would hold plaintext: temp_store is MEMORY and WAL is off.
        qCWarning(lcSealbase) << "Refused to open an unsealed temporary or WAL file";
        // Null methods tell SQLite that there is nothing to close after a failed open; it would
        // call xClose otherwise.
        s->base.pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    int rc = g_base->xOpen(g_base, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        s->base.pMethods = nullptr;
        return rc;
    }
    if (isDatabase || isJournal) {
        // One page of working space, needed because SQLite's buffers are const and must not be
        // sealed in place.
        s->scratch = new unsigned char[PageSize];
        rc = isDatabase ? SealbaseVfsMainFile::open(s, name, t_pendingKey) : openJournal(s, name);
        if (rc != SQLITE_OK) {
            s->base.pMethods = &g_passMethods; // closes what was opened
            // Releases the real file and whatever cipher, state and buffer the failed open had
            // already set. The methods go back to null afterwards, so that SQLite does not close
            // the file a second time.
            xClose(&s->base);
            s->base.pMethods = nullptr;
            return rc;
        }
    }
    s->base.pMethods = isDatabase ? &g_mainMethods : isJournal ? &g_journalMethods : &g_passMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int sync) {
    // Deleting a journal commits its transaction: the header states the new version first.
    const std::string journal(name);
    const std::string suffix("-journal");
    // The length test keeps the subtraction from wrapping on short names and rules out an empty
    // database name. "vault.db-journal" looks up the writer "vault.db".
    if (journal.size() > suffix.size() && journal.compare(journal.size() - suffix.size(), suffix.size(), suffix) == 0) {
        SealFile* writer = nullptr;
        {
            // The mutex covers only the lookup, so it is not held while commitVersion writes.
            std::lock_guard lock(g_writersMutex);
            auto it = g_writers.find(journal.substr(0, journal.size() - suffix.size()));
            if (it != g_writers.end())
                writer = it->second;
        }
        // If the new version cannot be written, the journal stays, so SQLite can still roll the
        // transaction back.
        if (writer && commitVersion(writer) != SQLITE_OK)
            return SQLITE_IOERR_DELETE;
        if (writer) {
            // The transaction is over: emptying the mark lets xClose commit later changes and
            // makes journalWrite refuse a header that does not start a new one.
            writer->state->transaction.clear();
            writer->state->journaled.clear();
        }
    }
    return g_base->xDelete(g_base, name, sync);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    // From here on calls go straight to the default VFS. They pass g_base and not our own
    // sqlite3_vfs, because its methods may rely on fields of their own structure.
    return g_base->xAccess(g_base, name, flags, out);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return g_base->xFullPathname(g_base, name, n, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return g_base->xDlOpen(g_base, name);
}
void vfsDlError(sqlite3_vfs*, int n, char* msg) {
    g_base->xDlError(g_base, n, msg);
}
void (*vfsDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
    return g_base->xDlSym(g_base, h, sym);
}
void vfsDlClose(sqlite3_vfs*, void* h) {
    g_base->xDlClose(g_base, h);
}
int vfsRandomness(sqlite3_vfs*, int n, char* out) {
    return g_base->xRandomness(g_base, n, out);
}
int vfsSleep(sqlite3_vfs*, int us) {
    return g_base->xSleep(g_base, us);
}
int vfsCurrentTime(sqlite3_vfs*, double* t) {
    return g_base->xCurrentTime(g_base, t);
}
int vfsGetLastError(sqlite3_vfs*, int n, char* msg) {
    return g_base->xGetLastError(g_base, n, msg);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
    return g_base->xCurrentTimeInt64(g_base, t);
}

void registerVfs() {
    // The order matters: the allocator can only be set before SQLite is initialised, and the
    // default VFS can only be found afterwards.
    SealbaseMemory::install();
    sqlite3_initialize();
    g_base = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    // SQLite allocates this much for each file: with an offset of 112 and a base object of 120
    // bytes, 232.
    g_vfs.szOsFile = static_cast<int>(realOffset()) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = "keyloft-sealbase";
    g_vfs.xOpen = vfsOpen;
    g_vfs.xDelete = vfsDelete;
    g_vfs.xAccess = vfsAccess;
    g_vfs.xFullPathname = vfsFullPathname;
    g_vfs.xDlOpen = vfsDlOpen;
    g_vfs.xDlError = vfsDlError;
    g_vfs.xDlSym = vfsDlSym;
    g_vfs.xDlClose = vfsDlClose;
    g_vfs.xRandomness = vfsRandomness;
    g_vfs.xSleep = vfsSleep;
    g_vfs.xCurrentTime = vfsCurrentTime;
    g_vfs.xGetLastError = vfsGetLastError;
    g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // The zero keeps the default VFS the default, so only connections that ask for this one by
    // name are sealed.
    sqlite3_vfs_register(&g_vfs, 0);
}
} // namespace

const char* SealbaseVfs::name() {
    static std::once_flag once;
    // Registers on first use, once even when several threads ask together. Opening through this
    // name therefore also ensures that the allocator setup has been tried.
    std::call_once(once, registerVfs);
    return g_vfs.zName;
}

quint64 SealbaseVfs::tamperCount() {
    return t_tamperCount;
}

SealbaseVfs::Version SealbaseVfs::versionOf(sqlite3* db, const char* schema) {
    Version version;
    // A failed call may have left the structure partly filled, so the answer goes back to an empty
    // Version, the same as for a null `db`.
    if (db && sqlite3_file_control(db, schema, FileControlVersion, &version) != SQLITE_OK)
        version = Version();
    return version;
}

SealbaseVfs::KeyScope::KeyScope(const SecureBytes& key) {
    // Only the address is kept, so the key must outlive the scope, and the database must be opened
    // on the same thread.
    t_pendingKey = &key;
}

SealbaseVfs::KeyScope::~KeyScope() {
    // Scopes do not nest: the end of an inner one clears the key for the outer one too.
    t_pendingKey = nullptr;
}
