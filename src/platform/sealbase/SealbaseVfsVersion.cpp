#include "platform/sealbase/SealbaseVfsVersion.h"

#include "platform/foundation/Logging.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/crypto.h>

#include <chrono>
#include <list>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SealbaseVfsDetail {

int refuse(const char* why) {
    ++t_tamperCount;
    qCWarning(lcSealbase) << "Refused the database:" << why;
    return SQLITE_IOERR_AUTH;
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

} // namespace SealbaseVfsDetail
