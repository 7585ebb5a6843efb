#include "SealbaseVfs.h"

#include "Logging.h"
#include "SealbaseFileHeader.h"
#include "SealbaseMemory.h"
#include "SealbasePageCipher.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <new>

namespace {
constexpr int PageSize = SealbaseFileHeader::PageSize;
constexpr int HeaderSize = SealbaseFileHeader::Size;
constexpr char DatabaseDomain = 'D';
constexpr char JournalDomain = 'J';

thread_local const SecureBytes* t_pendingKey = nullptr;
thread_local quint64 t_tamperCount = 0;

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

struct SealFile {
    sqlite3_file base;
    sqlite3_file* real;
    SealbasePageCipher* cipher; // null for pass-through files
    unsigned char* scratch;
};

constexpr size_t realOffset() {
    return (sizeof(SealFile) + 15) & ~size_t(15);
}

SealFile* seal(sqlite3_file* f) {
    return reinterpret_cast<SealFile*>(f);
}

void noteTamper(const char* what, sqlite3_int64 where) {
    ++t_tamperCount;
    qCWarning(lcSealbase) << "A sealed" << what << "failed its authentication check at" << where;
}

// --- shared methods --------------------------------------------------------------------

int xClose(sqlite3_file* f) {
    SealFile* s = seal(f);
    int rc = s->real->pMethods ? s->real->pMethods->xClose(s->real) : SQLITE_OK;
    delete s->cipher;
    s->cipher = nullptr;
    if (s->scratch) {
        std::memset(s->scratch, 0, PageSize);
        delete[] s->scratch;
        s->scratch = nullptr;
    }
    return rc;
}

int xSync(sqlite3_file* f, int flags) {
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

// --- database files: header page, then one sealed page per SQLite page -------------------

int mainFileSize(sqlite3_file* f, sqlite3_int64* size) {
    sqlite3_int64 physical = 0;
    int rc = passFileSize(f, &physical);
    *size = physical > HeaderSize ? physical - HeaderSize : 0;
    return rc;
}

// Reads and opens page `index` (0-based) into `page`. SQLITE_IOERR_SHORT_READ when the
// page lies past the end of the file.
int readPage(SealFile* s, sqlite3_int64 index, unsigned char* page) {
    const sqlite3_int64 physical = index * PageSize + HeaderSize;
    int rc = s->real->pMethods->xRead(s->real, page, PageSize, physical);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        s->real->pMethods->xFileSize(s->real, &size);
        if (size <= physical)
            return rc; // beyond the end: SQLite reads zeros
        std::memset(page, 0, PageSize);
        noteTamper("page (cut short)", index + 1);
        return SQLITE_IOERR_AUTH;
    }
    if (rc != SQLITE_OK)
        return rc;
    if (!s->cipher->open(page, DatabaseDomain, static_cast<quint64>(index + 1))) {
        noteTamper("page", index + 1);
        return SQLITE_IOERR_AUTH;
    }
    return SQLITE_OK;
}

int mainRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    auto* out = static_cast<unsigned char*>(buf);
    if (amt == PageSize && off % PageSize == 0)
        return readPage(s, off / PageSize, out);
    // Partial reads (the header fields of page 1): open the whole page, copy the part.
    int result = SQLITE_OK;
    while (amt > 0) {
        const sqlite3_int64 index = off / PageSize;
        const int inPage = static_cast<int>(off % PageSize);
        const int n = std::min(amt, PageSize - inPage);
        int rc = readPage(s, index, s->scratch);
        if (rc == SQLITE_IOERR_SHORT_READ)
            result = rc;
        else if (rc != SQLITE_OK)
            return rc;
        std::memcpy(out, s->scratch + inPage, static_cast<size_t>(n));
        out += n;
        off += n;
        amt -= n;
    }
    return result;
}

int mainWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    if (amt != PageSize || off % PageSize != 0) {
        qCWarning(lcSealbase) << "Refused a database write that is not one whole page";
        return SQLITE_IOERR_WRITE;
    }
    const auto* in = static_cast<const unsigned char*>(buf);
    const sqlite3_int64 index = off / PageSize;
    // Page 1 holds SQLite's own header: the page size and the reserved bytes must be ours,
    // or the seal would overwrite SQLite's data.
    if (index == 0 &&
        (in[16] != (PageSize >> 8) || in[17] != (PageSize & 0xff) || in[20] != SealbaseFileHeader::ReserveBytes)) {
        qCWarning(lcSealbase) << "Refused to write a database without room for the page seal";
        return SQLITE_IOERR_WRITE;
    }
    if (!s->cipher->seal(in, s->scratch, DatabaseDomain, static_cast<quint64>(index + 1)))
        return SQLITE_IOERR_WRITE;
    return s->real->pMethods->xWrite(s->real, s->scratch, PageSize, off + HeaderSize);
}

int mainTruncate(sqlite3_file* f, sqlite3_int64 size) {
    return passTruncate(f, size + HeaderSize);
}

int mainFileControl(sqlite3_file* f, int op, void* arg) {
    switch (op) {
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
        return SQLITE_OK; // growth in whole sealed pages only
    case SQLITE_FCNTL_VFSNAME:
        *static_cast<char**>(arg) = sqlite3_mprintf("%s", SealbaseVfs::name());
        return SQLITE_OK;
    default:
        return xFileControl(f, op, arg);
    }
}

int mainSectorSize(sqlite3_file*) {
    return 512;
}
int mainDeviceCharacteristics(sqlite3_file*) {
    return 0;
}

// --- rollback journals: SQLite's layout, each page image sealed in place -----------------
// A journal record is a page number, the page image and a checksum. The image is exactly
// one page long, and the checksum samples bytes outside the reserved area, so the image
// can be sealed like a database page without changing the journal's layout.

int journalRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    int rc = passRead(f, buf, amt, off);
    if (rc != SQLITE_OK || amt != PageSize)
        return rc;
    if (!s->cipher->open(static_cast<unsigned char*>(buf), JournalDomain, static_cast<quint64>(off))) {
        noteTamper("journal record", off);
        return SQLITE_IOERR_AUTH;
    }
    return SQLITE_OK;
}

int journalWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    if (amt != PageSize)
        return passWrite(f, buf, amt, off); // journal header, page numbers, checksums
    if (!s->cipher->seal(static_cast<const unsigned char*>(buf), s->scratch, JournalDomain, static_cast<quint64>(off)))
        return SQLITE_IOERR_WRITE;
    return passWrite(f, s->scratch, PageSize, off);
}

// Version-1 methods (no shared memory, so no WAL; no memory mapping): the file kinds differ
// only in how bytes reach the disk.
struct FileKind {
    int (*read)(sqlite3_file*, void*, int, sqlite3_int64);
    int (*write)(sqlite3_file*, const void*, int, sqlite3_int64);
    int (*truncate)(sqlite3_file*, sqlite3_int64);
    int (*fileSize)(sqlite3_file*, sqlite3_int64*);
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
    m.xSync = xSync;
    m.xFileSize = k.fileSize;
    m.xLock = xLock;
    m.xUnlock = xUnlock;
    m.xCheckReservedLock = xCheckReservedLock;
    m.xFileControl = k.fileControl;
    m.xSectorSize = k.sectorSize;
    m.xDeviceCharacteristics = k.deviceCharacteristics;
    return m;
}

const sqlite3_io_methods g_mainMethods = methodsFor(
    {mainRead, mainWrite, mainTruncate, mainFileSize, mainFileControl, mainSectorSize, mainDeviceCharacteristics});
const sqlite3_io_methods g_journalMethods = methodsFor(
    {journalRead, journalWrite, passTruncate, passFileSize, xFileControl, xSectorSize, xDeviceCharacteristics});
const sqlite3_io_methods g_passMethods =
    methodsFor({passRead, passWrite, passTruncate, passFileSize, xFileControl, xSectorSize, xDeviceCharacteristics});

// Checks the file's header against the pending key; returns the cipher or null.
SealbasePageCipher* cipherForDatabase(SealFile* s, const char* name) {
    if (!t_pendingKey) {
        qCWarning(lcSealbase) << "A database was opened without a key";
        return nullptr;
    }
    QByteArray header(HeaderSize, '\0');
    if (s->real->pMethods->xRead(s->real, header.data(), HeaderSize, 0) != SQLITE_OK)
        return nullptr;
    SealbaseFileHeader parsed;
    if (SealbaseFileHeader::parse(header, &parsed) || parsed.verify(*t_pendingKey)) {
        qCWarning(lcSealbase) << "The key does not match the database header of" << name;
        return nullptr;
    }
    return new SealbasePageCipher(t_pendingKey->data());
}

SealbasePageCipher* cipherForJournal(const char* name) {
    sqlite3_file* db = sqlite3_database_file_object(name);
    if (!db || db->pMethods != &g_mainMethods || !seal(db)->cipher)
        return nullptr;
    return seal(db)->cipher->clone().release();
}

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* s = new (f) SealFile{};
    s->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + realOffset());
    const bool isDatabase = flags & SQLITE_OPEN_MAIN_DB;
    const bool isJournal = flags & SQLITE_OPEN_MAIN_JOURNAL;
    if (!name || !(isDatabase || isJournal || (flags & SQLITE_OPEN_SUPER_JOURNAL))) {
        // Temporary files and WAL would hold plaintext: temp_store is MEMORY and WAL is off.
        qCWarning(lcSealbase) << "Refused to open an unsealed temporary or WAL file";
        s->base.pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    int rc = g_base->xOpen(g_base, name, s->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        s->base.pMethods = nullptr;
        return rc;
    }
    if (isDatabase || isJournal) {
        s->cipher = isDatabase ? cipherForDatabase(s, name) : cipherForJournal(name);
        if (!s->cipher) {
            s->real->pMethods->xClose(s->real);
            s->base.pMethods = nullptr;
            return isDatabase ? SQLITE_NOTADB : SQLITE_CANTOPEN;
        }
        s->scratch = new unsigned char[PageSize];
    }
    s->base.pMethods = isDatabase ? &g_mainMethods : isJournal ? &g_journalMethods : &g_passMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char* name, int sync) {
    return g_base->xDelete(g_base, name, sync);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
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
    SealbaseMemory::install();
    sqlite3_initialize();
    g_base = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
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
    sqlite3_vfs_register(&g_vfs, 0);
}
} // namespace

const char* SealbaseVfs::name() {
    static std::once_flag once;
    std::call_once(once, registerVfs);
    return g_vfs.zName;
}

quint64 SealbaseVfs::tamperCount() {
    return t_tamperCount;
}

SealbaseVfs::KeyScope::KeyScope(const SecureBytes& key) {
    t_pendingKey = &key;
}

SealbaseVfs::KeyScope::~KeyScope() {
    t_pendingKey = nullptr;
}
