#include "platform/sealbase/SealbaseVfs.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseMemory.h"
#include "platform/sealbase/SealbasePageCipher.h"
#include "platform/sealbase/SealbaseRandom.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <list>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int PageSize = SealbaseFileHeader::PageSize;
constexpr int HeaderSize = SealbaseFileHeader::Size;
constexpr int TagSize = SealbaseFileHeader::TagSize;
constexpr char DatabaseDomain = 'D'; // format 1 pages
constexpr char JournalDomain = 'J';  // format 1 journal records
constexpr char PageDomain = 'P';     // format 2 pages, also as kept in the journal
constexpr int FileControlVersion = 0x5ea1b;

// SQLite's journal: headers of one sector (SealbaseVfs reports 512-byte sectors), records of
// page number, page image and checksum (big-endian integers).
constexpr unsigned char JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr int JournalRecordSize = 4 + PageSize + 4;
constexpr int SqliteHeaderBytes = 28;
constexpr int JournalHeaderWrite = 512; // SQLite writes each header as one sector
// Our mark in the unused part of the first journal header.
constexpr int MarkTransaction = SqliteHeaderBytes;                                 // 16 bytes
constexpr int MarkStart = MarkTransaction + SealbaseFileHeader::TransactionIdSize; // 8 bytes
constexpr int MarkTag = MarkStart + 8;                                             // 32 bytes
constexpr int MarkEnd = MarkTag + 32;
constexpr char JournalLabel[] = "Keyloft Sealbase journal";
constexpr char PageListLabel[] = "Keyloft Sealbase page list";
constexpr int PageListRecordSize = 4 + TagSize + 32;

using Tag = std::array<unsigned char, TagSize>;

thread_local const SecureBytes* t_pendingKey = nullptr;
thread_local quint64 t_tamperCount = 0;

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs;

// What a format 2 database file knows of its version.
struct VersionState {
    SealbaseFileHeader header;
    const SecureBytes* key = nullptr; // the page cipher's
    std::string name;
    std::vector<Tag> tags;  // of every page, as on disk
    bool dirty = false;     // pages written since the header was
    bool unsynced = false;  // pages written since the file was last synced
    QByteArray transaction; // the mark of the open journal's transaction
    std::set<quint32> journaled;
    // Pages SQLite writes without journaling them (free pages it reuses, whose content does
    // not matter) have their previous tags listed in a side file before they are written,
    // so that a rollback can still prove the version it restores.
    std::set<quint32> listed;
    int pageListFd = -1;
};

struct SealFile {
    sqlite3_file base;
    sqlite3_file* real;
    SealbasePageCipher* cipher; // null for pass-through files
    unsigned char* scratch;
    VersionState* state;                                                   // format 2 database files
    SealFile* database;                                                    // journals of format 2 database files
    std::map<sqlite3_int64, std::array<unsigned char, 28>> journalHeaders; // SQLite's fields, by offset
};

// The database file of each name that last wrote pages: its header is written when its
// journal is deleted, the commit point.
std::mutex g_writersMutex;
std::map<std::string, SealFile*> g_writers;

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

int refuse(const char* why) {
    ++t_tamperCount;
    qCWarning(lcSealbase) << "Refused the database:" << why;
    return SQLITE_IOERR_AUTH;
}

quint32 be32(const unsigned char* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

void putLe64(unsigned char* p, quint64 v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

quint64 getLe64(const unsigned char* p) {
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v |= quint64(p[i]) << (8 * i);
    return v;
}

QByteArray bytesOf(const void* p, qsizetype n) {
    return QByteArray(static_cast<const char*>(p), n);
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

Tag tagOf(const unsigned char* page) {
    Tag t;
    std::memcpy(t.data(), page + PageSize - TagSize, TagSize);
    return t;
}

QByteArray digestOf(const std::vector<Tag>& tags) {
    return QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(tags.data()), static_cast<qsizetype>(tags.size() * TagSize)),
        QCryptographicHash::Sha256);
}

std::string journalNameOf(const std::string& database) {
    return database + "-journal";
}
std::string pageListNameOf(const std::string& database) {
    return database + "-journal-pages";
}

// The tag of the journal header at `offset`: this file, the transaction, the version it
// started from, where the header is and all of SQLite's fields but the magic.
QByteArray journalTag(const VersionState& v, const QByteArray& transaction, quint64 start, quint64 offset,
                      const unsigned char* sqliteHeader) {
    QByteArray data(JournalLabel);
    data += v.header.fileId() + transaction;
    unsigned char number[8];
    putLe64(number, start);
    data += bytesOf(number, 8);
    putLe64(number, offset);
    data += bytesOf(number, 8);
    data += bytesOf(sqliteHeader + 8, SqliteHeaderBytes - 8);
    return SealbaseFileHeader::mac(*v.key, data);
}

// Puts our mark behind SQLite's fields of the journal header at `offset`.
void markJournalHeader(const VersionState& v, quint64 offset, unsigned char* header) {
    std::memcpy(header + MarkTransaction, v.transaction.constData(), SealbaseFileHeader::TransactionIdSize);
    putLe64(header + MarkStart, v.header.commitCounter());
    const QByteArray tag = journalTag(v, v.transaction, v.header.commitCounter(), offset, header);
    std::memcpy(header + MarkTag, tag.constData(), 32);
}

QByteArray pageListTag(const VersionState& v, const QByteArray& transaction, const unsigned char* record) {
    return SealbaseFileHeader::mac(*v.key, QByteArray(PageListLabel) + v.header.fileId() + transaction +
                                               bytesOf(record, 4 + TagSize));
}

// Reads the tags of the first `count` pages on disk; `available` is how many exist. The
// file is mapped, so that only the tags are touched, not every page copied.
int readTags(const std::string& name, quint32 count, std::vector<Tag>* out, quint32* available) {
    out->clear();
    *available = 0;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SQLITE_IOERR_READ;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return SQLITE_IOERR_READ;
    }
    const sqlite3_int64 onDisk = info.st_size > HeaderSize ? (info.st_size - HeaderSize) / PageSize : 0;
    *available = static_cast<quint32>(std::min<sqlite3_int64>(onDisk, count));
    if (*available == 0) {
        ::close(fd);
        return SQLITE_OK;
    }
    const size_t length = size_t(HeaderSize) + size_t(*available) * PageSize;
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED)
        return SQLITE_IOERR_READ;
    const auto* pages = static_cast<const unsigned char*>(map) + HeaderSize;
    out->resize(*available);
    for (quint32 i = 0; i < *available; ++i)
        std::memcpy((*out)[i].data(), pages + size_t(i) * PageSize + PageSize - TagSize, TagSize);
    ::munmap(map, length);
    return SQLITE_OK;
}

// Tag tables already proven against a header's digest, for the next open of the same
// version (a reopen after a save or an unlock): the table is what the pages must match, and
// each page is still checked against it when it is read.
constexpr size_t TagCacheEntries = 4;
std::mutex g_tagCacheMutex;
std::list<std::pair<QByteArray, std::vector<Tag>>> g_tagCache;

QByteArray tagCacheKey(const VersionState& v, const QByteArray& digest) {
    return v.header.fileId() + digest;
}

bool cachedTags(const QByteArray& key, std::vector<Tag>* out) {
    std::lock_guard lock(g_tagCacheMutex);
    for (auto it = g_tagCache.begin(); it != g_tagCache.end(); ++it) {
        if (it->first == key) {
            *out = it->second;
            g_tagCache.splice(g_tagCache.begin(), g_tagCache, it);
            return true;
        }
    }
    return false;
}

void rememberTags(const QByteArray& key, const std::vector<Tag>& tags) {
    std::lock_guard lock(g_tagCacheMutex);
    g_tagCache.remove_if([&](const auto& entry) { return entry.first == key; });
    g_tagCache.emplace_front(key, tags);
    while (g_tagCache.size() > TagCacheEntries)
        g_tagCache.pop_back();
}

// Loads the tags of every page and checks them against the header: the file must hold
// exactly the pages the header counts, with exactly the tags its digest covers.
int loadVersion(SealFile* s) {
    VersionState& v = *s->state;
    sqlite3_int64 size = 0;
    s->real->pMethods->xFileSize(s->real, &size);
    const quint32 count = v.header.pageCount();
    if (size != HeaderSize + sqlite3_int64(count) * PageSize)
        return refuse(size < HeaderSize + sqlite3_int64(count) * PageSize ? "the file has lost pages"
                                                                          : "the file has pages it should not have");
    const QByteArray key = tagCacheKey(v, v.header.pageDigest());
    std::vector<Tag> tags;
    if (cachedTags(key, &tags)) {
        v.tags = std::move(tags);
        return SQLITE_OK;
    }
    quint32 available = 0;
    if (int rc = readTags(v.name, count, &tags, &available); rc != SQLITE_OK)
        return rc;
    if (!sameBytes(digestOf(tags), v.header.pageDigest()))
        return refuse("its pages are not those of the version its header states");
    rememberTags(key, tags);
    v.tags = std::move(tags);
    return SQLITE_OK;
}

void closePageList(VersionState& v) {
    if (v.pageListFd >= 0)
        ::close(v.pageListFd);
    v.pageListFd = -1;
}

void removeFile(const std::string& name) {
    g_base->xDelete(g_base, name.c_str(), 1);
}

// Writes the header for the pages as they are now: the commit. The pages reach the disk
// first, so that a header never states pages that are not there.
int commitVersion(SealFile* s) {
    VersionState& v = *s->state;
    if (!v.dirty)
        return SQLITE_OK;
    int rc = v.unsynced ? s->real->pMethods->xSync(s->real, SQLITE_SYNC_FULL) : SQLITE_OK;
    if (rc != SQLITE_OK)
        return rc;
    v.unsynced = false;
    SealbaseFileHeader next = v.header;
    const QByteArray digest = digestOf(v.tags);
    next.setVersionState(v.header.commitCounter() + 1,
                         v.transaction.isEmpty() ? v.header.lastTransaction() : v.transaction,
                         static_cast<quint32>(v.tags.size()), digest);
    const QByteArray bytes = next.serialize(*v.key);
    rc = s->real->pMethods->xWrite(s->real, bytes.constData(), SealbaseFileHeader::WrittenSize, 0);
    if (rc == SQLITE_OK) // the header is rewritten in place: its data is all there is to sync
        rc = s->real->pMethods->xSync(s->real, SQLITE_SYNC_FULL | SQLITE_SYNC_DATAONLY);
    if (rc != SQLITE_OK)
        return rc;
    v.header = next;
    rememberTags(tagCacheKey(v, digest), v.tags);
    v.dirty = false;
    v.transaction.clear();
    v.journaled.clear();
    v.listed.clear();
    closePageList(v);
    removeFile(pageListNameOf(v.name));
    return SQLITE_OK;
}

void becomeWriter(SealFile* s) {
    std::lock_guard lock(g_writersMutex);
    g_writers[s->state->name] = s;
}

// --- journals found at open --------------------------------------------------------------

enum class Verdict { NotHot, Stale, Valid, Forged };

Verdict forged(const char* why) {
    ++t_tamperCount;
    qCWarning(lcSealbase) << "The rollback journal was not played back:" << why;
    return Verdict::Forged;
}

QByteArray readWhole(const std::string& name) {
    QFile file(QFile::decodeName(QByteArray(name.c_str())));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The previous tags the page list names for `transaction`.
std::map<quint32, Tag> readPageList(const VersionState& v, const QByteArray& transaction) {
    std::map<quint32, Tag> listed;
    const QByteArray bytes = readWhole(pageListNameOf(v.name));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype off = 0; off + PageListRecordSize <= bytes.size(); off += PageListRecordSize) {
        if (!sameBytes(pageListTag(v, transaction, b + off), bytes.mid(off + 4 + TagSize, 32)))
            break; // another transaction's, or cut short by a crash: nothing of it was written
        Tag t;
        std::memcpy(t.data(), b + off + 4, TagSize);
        listed.emplace(be32(b + off), t);
    }
    return listed;
}

// Checks a journal as a whole: its tag (this file, the version it started from, its
// transaction), every record it would play back, and that putting its pages back gives
// exactly the version the header states. `originals` takes the pages to put back,
// `listedPages` the pages that keep their new (free) content.
Verdict examineJournal(SealFile* s, const QByteArray& journal, std::map<quint32, QByteArray>* originals,
                       std::vector<quint32>* listedPages, QByteArray* transactionOut) {
    const VersionState& v = *s->state;
    if (journal.isEmpty() || journal.at(0) == 0)
        return Verdict::NotHot; // SQLite never plays such a journal back
    const auto* b = reinterpret_cast<const unsigned char*>(journal.constData());
    const qsizetype size = journal.size();
    if (size < MarkEnd || std::memcmp(b, JournalMagic, sizeof JournalMagic) != 0)
        return forged("it has no valid header");
    const QByteArray transaction = journal.mid(MarkTransaction, SealbaseFileHeader::TransactionIdSize);
    const quint64 start = getLe64(b + MarkStart);
    const auto marked = [&](qsizetype at) {
        return at + MarkEnd <= size &&
               sameBytes(journalTag(v, transaction, start, quint64(at), b + at), journal.mid(at + MarkTag, 32));
    };
    if (!marked(0))
        return forged("it failed its authentication check");
    *transactionOut = transaction;
    if (sameBytes(transaction, v.header.lastTransaction()))
        return Verdict::Stale; // its transaction has committed; only the deletion was left
    if (start != v.header.commitCounter())
        return forged("it belongs to another version of the database");
    const quint32 count = v.header.pageCount();
    const quint32 headerSize = be32(b + 20);
    if (be32(b + 16) != count || be32(b + 24) != PageSize || headerSize < 512 || headerSize > 65536 ||
        headerSize % 512 != 0)
        return forged("it does not match the database");
    qsizetype off = 0;
    while (off + SqliteHeaderBytes <= size && std::memcmp(b + off, JournalMagic, sizeof JournalMagic) == 0) {
        if (!marked(off))
            return forged("a header in it failed its authentication check");
        qsizetype record = off + headerSize;
        quint64 records = be32(b + off + 8);
        if (records == 0xffffffffu)
            records = record < size ? quint64(size - record) / JournalRecordSize : 0;
        for (quint64 i = 0; i < records; ++i, record += JournalRecordSize) {
            if (record + JournalRecordSize > size)
                return forged("it is cut short");
            const quint32 page = be32(b + record);
            if (page == 0)
                return forged("it names page 0");
            if (page > count || originals->count(page))
                continue;
            QByteArray image = journal.mid(record + 4, PageSize);
            QByteArray probe = image;
            if (!s->cipher->open(reinterpret_cast<unsigned char*>(probe.data()), PageDomain, page))
                return forged("a page in it failed its check");
            originals->emplace(page, image);
        }
        off = (record + headerSize - 1) / headerSize * headerSize;
    }
    const std::map<quint32, Tag> listed = readPageList(v, transaction);
    std::vector<Tag> tags;
    quint32 available = 0;
    if (readTags(v.name, count, &tags, &available) != SQLITE_OK)
        return forged("the database cannot be read");
    tags.resize(count);
    for (quint32 page = 1; page <= count; ++page) {
        if (auto it = originals->find(page); it != originals->end()) {
            tags[page - 1] = tagOf(reinterpret_cast<const unsigned char*>(it->second.constData()));
        } else if (auto it = listed.find(page); it != listed.end()) {
            tags[page - 1] = it->second;
            listedPages->push_back(page);
        } else if (page > available) {
            return forged("it leaves pages missing");
        }
    }
    if (!sameBytes(digestOf(tags), v.header.pageDigest()))
        return forged("it does not give back the version the database states");
    return Verdict::Valid;
}

// Puts the journal's pages back, as they were sealed, and removes it. Pages of the page
// list keep their new content (they are free pages again), so the header is written anew
// for them.
int playBack(SealFile* s, const std::map<quint32, QByteArray>& originals, const std::vector<quint32>& listedPages,
             const QByteArray& transaction) {
    VersionState& v = *s->state;
    sqlite3_file* real = s->real;
    for (const auto& [page, image] : originals) {
        const int rc =
            real->pMethods->xWrite(real, image.constData(), PageSize, HeaderSize + sqlite3_int64(page - 1) * PageSize);
        if (rc != SQLITE_OK)
            return rc;
    }
    int rc = real->pMethods->xTruncate(real, HeaderSize + sqlite3_int64(v.header.pageCount()) * PageSize);
    if (rc == SQLITE_OK)
        rc = real->pMethods->xSync(real, SQLITE_SYNC_FULL);
    if (rc == SQLITE_OK && !listedPages.empty()) {
        quint32 available = 0;
        rc = readTags(v.name, v.header.pageCount(), &v.tags, &available);
        for (quint32 page : listedPages) {
            std::vector<unsigned char> probe(PageSize);
            if (rc == SQLITE_OK &&
                (rc = real->pMethods->xRead(real, probe.data(), PageSize,
                                            HeaderSize + sqlite3_int64(page - 1) * PageSize)) == SQLITE_OK &&
                !s->cipher->open(probe.data(), PageDomain, page))
                rc = refuse("a free page failed its check");
        }
        v.dirty = true;
        v.transaction = transaction; // a crash before the journal is gone finds it settled
        if (rc == SQLITE_OK)
            rc = commitVersion(s);
    }
    if (rc != SQLITE_OK)
        return rc;
    removeFile(journalNameOf(v.name));
    removeFile(pageListNameOf(v.name));
    return SQLITE_OK;
}

// Settles a journal left by a process that ended in mid-transaction, then loads the
// version. Runs under a shared lock (exclusive while playing back).
int settleAndLoad(SealFile* s) {
    VersionState& v = *s->state;
    sqlite3_file* real = s->real;
    int rc = real->pMethods->xLock(real, SQLITE_LOCK_SHARED);
    for (int wait = 0; rc == SQLITE_BUSY && wait < 500; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        rc = real->pMethods->xLock(real, SQLITE_LOCK_SHARED);
    }
    if (rc != SQLITE_OK)
        return rc;
    int reserved = 0;
    real->pMethods->xCheckReservedLock(real, &reserved);
    if (!reserved) { // else a live writer owns the journal
        std::map<quint32, QByteArray> originals;
        std::vector<quint32> listedPages;
        QByteArray transaction;
        switch (examineJournal(s, readWhole(journalNameOf(v.name)), &originals, &listedPages, &transaction)) {
        case Verdict::NotHot:
            removeFile(pageListNameOf(v.name));
            break;
        case Verdict::Stale:
            removeFile(journalNameOf(v.name));
            removeFile(pageListNameOf(v.name));
            break;
        case Verdict::Forged:
            rc = SQLITE_IOERR_AUTH;
            break;
        case Verdict::Valid:
            rc = real->pMethods->xLock(real, SQLITE_LOCK_EXCLUSIVE);
            if (rc == SQLITE_OK)
                rc = playBack(s, originals, listedPages, transaction);
            break;
        }
    }
    if (rc == SQLITE_OK)
        rc = loadVersion(s);
    real->pMethods->xUnlock(real, SQLITE_LOCK_NONE);
    return rc;
}

// Another connection may have committed since this one last looked: take its version.
int refreshVersion(SealFile* s) {
    VersionState& v = *s->state;
    unsigned char counter[8];
    if (s->real->pMethods->xRead(s->real, counter, 8, SealbaseFileHeader::CounterOffset) != SQLITE_OK ||
        getLe64(counter) == v.header.commitCounter())
        return SQLITE_OK;
    QByteArray bytes(HeaderSize, '\0');
    if (int rc = s->real->pMethods->xRead(s->real, bytes.data(), HeaderSize, 0); rc != SQLITE_OK)
        return rc;
    SealbaseFileHeader header;
    if (SealbaseFileHeader::parse(bytes, &header) || header.isLegacy() || header.verify(*v.key) ||
        header.fileId() != v.header.fileId())
        return refuse("its header changed into one that does not verify");
    v.header = header;
    return loadVersion(s);
}

// --- shared methods --------------------------------------------------------------------

int xClose(sqlite3_file* f) {
    SealFile* s = seal(f);
    if (s->state) {
        if (s->state->dirty && s->state->transaction.isEmpty())
            commitVersion(s);
        std::lock_guard lock(g_writersMutex);
        auto it = g_writers.find(s->state->name);
        if (it != g_writers.end() && it->second == s)
            g_writers.erase(it);
    }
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
    SealFile* s = seal(f);
    if (s->state) { // the pages the version holds, whatever else the file has
        *size = sqlite3_int64(s->state->tags.size()) * PageSize;
        return SQLITE_OK;
    }
    sqlite3_int64 physical = 0;
    int rc = passFileSize(f, &physical);
    *size = physical > HeaderSize ? physical - HeaderSize : 0;
    return rc;
}

// Reads and opens page `index` (0-based) into `page`. SQLITE_IOERR_SHORT_READ when the
// page lies past the end of the file.
int readPage(SealFile* s, sqlite3_int64 index, unsigned char* page) {
    const sqlite3_int64 physical = index * PageSize + HeaderSize;
    if (s->state && index >= sqlite3_int64(s->state->tags.size()) &&
        (refreshVersion(s) != SQLITE_OK || index >= sqlite3_int64(s->state->tags.size()))) {
        std::memset(page, 0, PageSize);
        return SQLITE_IOERR_SHORT_READ; // beyond the end: SQLite reads zeros
    }
    int rc = s->real->pMethods->xRead(s->real, page, PageSize, physical);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        s->real->pMethods->xFileSize(s->real, &size);
        if (!s->state && size <= physical)
            return rc; // beyond the end: SQLite reads zeros
        std::memset(page, 0, PageSize);
        noteTamper("page (cut short)", index + 1);
        return SQLITE_IOERR_AUTH;
    }
    if (rc != SQLITE_OK)
        return rc;
    if (s->state) {
        // An authentic page of another moment has another tag than the version's. Another
        // connection's commit is seen the same way (SQLite reads page 1, which every commit
        // changes, before it trusts its cache): then the version is taken anew.
        const auto matches = [&] {
            return index < sqlite3_int64(s->state->tags.size()) &&
                   CRYPTO_memcmp(page + PageSize - TagSize, s->state->tags[size_t(index)].data(), TagSize) == 0;
        };
        if (!matches() && (refreshVersion(s) != SQLITE_OK || !matches())) {
            std::memset(page, 0, PageSize);
            noteTamper("page (of another version)", index + 1);
            return SQLITE_IOERR_AUTH;
        }
    }
    if (!s->cipher->open(page, s->state ? PageDomain : DatabaseDomain, static_cast<quint64>(index + 1))) {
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

// Lists the tag a page had before SQLite overwrites it without journaling it.
int listPreviousTag(SealFile* s, quint32 page) {
    VersionState& v = *s->state;
    if (v.transaction.isEmpty() || page > v.header.pageCount() || page > v.tags.size() || v.journaled.count(page) ||
        v.listed.count(page))
        return SQLITE_OK;
    if (v.pageListFd < 0) {
        v.pageListFd = ::open(pageListNameOf(v.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (v.pageListFd < 0)
            return SQLITE_IOERR_WRITE;
    }
    unsigned char record[PageListRecordSize];
    record[0] = static_cast<unsigned char>(page >> 24);
    record[1] = static_cast<unsigned char>(page >> 16);
    record[2] = static_cast<unsigned char>(page >> 8);
    record[3] = static_cast<unsigned char>(page);
    std::memcpy(record + 4, v.tags[page - 1].data(), TagSize);
    const QByteArray tag = pageListTag(v, v.transaction, record);
    std::memcpy(record + 4 + TagSize, tag.constData(), 32);
    if (::write(v.pageListFd, record, sizeof record) != sizeof record || ::fdatasync(v.pageListFd) != 0)
        return SQLITE_IOERR_WRITE;
    v.listed.insert(page);
    return SQLITE_OK;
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
    VersionState* v = s->state;
    if (v) {
        if (int rc = listPreviousTag(s, static_cast<quint32>(index + 1)); rc != SQLITE_OK)
            return rc;
    }
    if (!s->cipher->seal(in, s->scratch, v ? PageDomain : DatabaseDomain, static_cast<quint64>(index + 1)))
        return SQLITE_IOERR_WRITE;
    const int rc = s->real->pMethods->xWrite(s->real, s->scratch, PageSize, off + HeaderSize);
    if (rc != SQLITE_OK || !v)
        return rc;
    if (!v->dirty)
        becomeWriter(s);
    v->dirty = true;
    v->unsynced = true;
    if (size_t(index) >= v->tags.size())
        v->tags.resize(size_t(index) + 1, Tag{});
    v->tags[size_t(index)] = tagOf(s->scratch);
    return SQLITE_OK;
}

int mainTruncate(sqlite3_file* f, sqlite3_int64 size) {
    SealFile* s = seal(f);
    const int rc = passTruncate(f, size + HeaderSize);
    if (rc == SQLITE_OK && s->state) {
        if (!s->state->dirty)
            becomeWriter(s);
        s->state->dirty = true;
        s->state->unsynced = true;
        s->state->tags.resize(size_t(size / PageSize));
    }
    return rc;
}

int mainSync(sqlite3_file* f, int flags) {
    SealFile* s = seal(f);
    const int rc = xSync(f, flags);
    if (rc == SQLITE_OK && s->state)
        s->state->unsynced = false;
    return rc;
}

int mainUnlock(sqlite3_file* f, int level) {
    SealFile* s = seal(f);
    // Pages written outside a journaled transaction are committed when the lock goes.
    if (s->state && s->state->dirty && s->state->transaction.isEmpty() && level <= SQLITE_LOCK_SHARED)
        commitVersion(s);
    return xUnlock(f, level);
}

int mainFileControl(sqlite3_file* f, int op, void* arg) {
    switch (op) {
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
        return SQLITE_OK; // growth in whole sealed pages only
    case SQLITE_FCNTL_VFSNAME:
        *static_cast<char**>(arg) = sqlite3_mprintf("%s", SealbaseVfs::name());
        return SQLITE_OK;
    case FileControlVersion: {
        auto* out = static_cast<SealbaseVfs::Version*>(arg);
        const VersionState* v = seal(f)->state;
        out->format = v ? SealbaseFileHeader::FormatVersion : SealbaseFileHeader::LegacyVersion;
        out->commitCounter = v ? v->header.commitCounter() : 0;
        out->fileId = v ? v->header.fileId() : QByteArray();
        return SQLITE_OK;
    }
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

// --- rollback journals -------------------------------------------------------------------
// A journal record is a page number, the page image and a checksum. The image is exactly
// one page long, and the checksum samples bytes outside the reserved area. Format 1 seals
// the image in place; format 2 keeps the page exactly as it is sealed in the database (its
// tag is then one the header's digest covers) and marks the first header.

int journalPageNumber(SealFile* s, sqlite3_int64 off, quint32* page) {
    unsigned char number[4];
    if (off < 4 || passRead(&s->base, number, 4, off - 4) != SQLITE_OK)
        return SQLITE_IOERR_READ;
    *page = be32(number);
    return SQLITE_OK;
}

int journalRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    int rc = passRead(f, buf, amt, off);
    if (rc != SQLITE_OK || amt != PageSize)
        return rc;
    auto* page = static_cast<unsigned char*>(buf);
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
    SealFile* db = s->database;
    VersionState& v = *db->state;
    if (amt == PageSize) {
        quint32 page = 0;
        if (int rc = journalPageNumber(s, off, &page); rc != SQLITE_OK)
            return rc;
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
        QByteArray header(static_cast<const char*>(buf), amt);
        auto* b = reinterpret_cast<unsigned char*>(header.data());
        if (off == 0) {
            QByteArray transaction(SealbaseFileHeader::TransactionIdSize, '\0');
            if (!SealbaseRandom::fill(reinterpret_cast<unsigned char*>(transaction.data()),
                                      SealbaseFileHeader::TransactionIdSize))
                return SQLITE_IOERR_WRITE;
            v.transaction = transaction;
            v.journaled.clear();
            v.listed.clear();
            closePageList(v);
            s->journalHeaders.clear();
            becomeWriter(db);
        }
        if (v.transaction.isEmpty())
            return SQLITE_IOERR_WRITE;
        markJournalHeader(v, quint64(off), b);
        std::memcpy(s->journalHeaders[off].data(), b, SqliteHeaderBytes);
        return passWrite(f, header.constData(), amt, off);
    }
    if (amt == 12 && s->journalHeaders.count(off)) { // magic and record count, now final
        unsigned char header[MarkEnd];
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

const sqlite3_io_methods g_mainMethods =
    methodsFor({mainRead, mainWrite, mainTruncate, mainFileSize, mainSync, xLock, mainUnlock, mainFileControl,
                mainSectorSize, mainDeviceCharacteristics});
const sqlite3_io_methods g_journalMethods =
    methodsFor({journalRead, journalWrite, passTruncate, passFileSize, xSync, xLock, xUnlock, xFileControl, xSectorSize,
                xDeviceCharacteristics});
const sqlite3_io_methods g_passMethods = methodsFor({passRead, passWrite, passTruncate, passFileSize, xSync, xLock,
                                                     xUnlock, xFileControl, xSectorSize, xDeviceCharacteristics});

// Checks the file's header against the pending key and, for format 2, settles a left-over
// journal and loads the version. SQLITE_OK with the cipher set, or the failure.
int openDatabase(SealFile* s, const char* name) {
    if (!t_pendingKey) {
        qCWarning(lcSealbase) << "A database was opened without a key";
        return SQLITE_NOTADB;
    }
    QByteArray header(HeaderSize, '\0');
    if (s->real->pMethods->xRead(s->real, header.data(), HeaderSize, 0) != SQLITE_OK)
        return SQLITE_NOTADB;
    SealbaseFileHeader parsed;
    if (Error e = SealbaseFileHeader::parse(header, &parsed)) {
        qCWarning(lcSealbase).noquote() << "Unreadable database header:" << e.failureReason();
        return SQLITE_NOTADB;
    }
    if (parsed.verify(*t_pendingKey)) {
        qCWarning(lcSealbase) << "The key does not match the database header of" << name;
        return SQLITE_NOTADB;
    }
    s->cipher = new SealbasePageCipher(t_pendingKey->data());
    if (parsed.isLegacy())
        return SQLITE_OK;
    s->cipher->setFileId(parsed.fileId());
    s->state = new VersionState;
    s->state->header = parsed;
    s->state->key = &s->cipher->key();
    s->state->name = name;
    return settleAndLoad(s);
}

int openJournal(SealFile* s, const char* name) {
    sqlite3_file* dbFile = sqlite3_database_file_object(name);
    if (!dbFile || dbFile->pMethods != &g_mainMethods || !seal(dbFile)->cipher)
        return SQLITE_CANTOPEN;
    SealFile* db = seal(dbFile);
    s->cipher = db->cipher->clone().release();
    if (!db->state)
        return SQLITE_OK;
    s->database = db;
    // A journal SQLite is about to play back (one another connection left): the same check
    // as at open. A stale one is emptied, so that nothing of it is played back.
    sqlite3_int64 size = 0;
    s->real->pMethods->xFileSize(s->real, &size);
    if (size <= 0)
        return SQLITE_OK;
    if (size > (sqlite3_int64(1) << 30))
        return SQLITE_IOERR_READ; // far beyond any journal of ours
    QByteArray journal(static_cast<qsizetype>(size), '\0');
    if (s->real->pMethods->xRead(s->real, journal.data(), static_cast<int>(size), 0) != SQLITE_OK)
        return SQLITE_IOERR_READ;
    std::map<quint32, QByteArray> originals;
    std::vector<quint32> listedPages;
    QByteArray transaction;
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
        s->scratch = new unsigned char[PageSize];
        rc = isDatabase ? openDatabase(s, name) : openJournal(s, name);
        if (rc != SQLITE_OK) {
            s->base.pMethods = &g_passMethods; // closes what was opened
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
    if (journal.size() > suffix.size() && journal.compare(journal.size() - suffix.size(), suffix.size(), suffix) == 0) {
        SealFile* writer = nullptr;
        {
            std::lock_guard lock(g_writersMutex);
            auto it = g_writers.find(journal.substr(0, journal.size() - suffix.size()));
            if (it != g_writers.end())
                writer = it->second;
        }
        if (writer && commitVersion(writer) != SQLITE_OK)
            return SQLITE_IOERR_DELETE;
        if (writer) {
            writer->state->transaction.clear();
            writer->state->journaled.clear();
        }
    }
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

SealbaseVfs::Version SealbaseVfs::versionOf(sqlite3* db, const char* schema) {
    Version version;
    if (db && sqlite3_file_control(db, schema, FileControlVersion, &version) != SQLITE_OK)
        version = Version();
    return version;
}

SealbaseVfs::KeyScope::KeyScope(const SecureBytes& key) {
    t_pendingKey = &key;
}

SealbaseVfs::KeyScope::~KeyScope() {
    t_pendingKey = nullptr;
}
