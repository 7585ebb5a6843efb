/*
 * Translates SQLite's page reads and writes into sealed pages that lie one header further along in
 * the real file. Opening checks the header and builds the cipher; for format 2 it also creates the
 * VersionState, whose presence tells the other methods which format they serve. Reads check a
 * page's tag against the table in that state before decrypting, while writes and truncations
 * update the table and mark it dirty. A later commitVersion turns the table into a new header.
 * Partial reads and writes share one scratch buffer, so calls on one SealFile must not overlap.
 */
#include "platform/sealbase/SealbaseVfsMainFile.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbasePageCipher.h"
#include "platform/sealbase/SealbaseVfs.h"

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

using namespace SealbaseVfsDetail;

int SealbaseVfsMainFile::fileSize(sqlite3_file* f, sqlite3_int64* size) {
    SealFile* s = seal(f);
    // With three tags the answer is 3 * PageSize, even if the physical length differs. Format 1
    // has no table, so its size comes from the file less the header, and never below 0.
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
int SealbaseVfsMainFile::readPage(SealFile* s, sqlite3_int64 index, unsigned char* page) {
    const sqlite3_int64 physical = index * PageSize + HeaderSize;
    // A page past the table may have been added by another connection's commit, so the version is
    // refreshed once before the page is reported as missing.
    if (s->state && index >= sqlite3_int64(s->state->tags.size()) &&
        (refreshVersion(s) != SQLITE_OK || index >= sqlite3_int64(s->state->tags.size()))) {
        std::memset(page, 0, PageSize);
        return SQLITE_IOERR_SHORT_READ; // beyond the end: SQLite reads zeros
    }
    int rc = s->real->pMethods->xRead(s->real, page, PageSize, physical);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        // Format 2 reaches this point just for pages its version counts, so a short read means
        // lost data. In format 1 a file ending at or before the page's start is a plain end of
        // file, while one ending inside the page has been cut.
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
            // The bound is tested again because refreshVersion may have loaded a shorter table.
            // The tag is the last TagSize bytes of the sealed page, so it has to be compared
            // before open works on the buffer in place.
            return index < sqlite3_int64(s->state->tags.size()) &&
                   CRYPTO_memcmp(page + PageSize - TagSize, s->state->tags[size_t(index)].data(), TagSize) == 0;
        };
        if (!matches() && (refreshVersion(s) != SQLITE_OK || !matches())) {
            std::memset(page, 0, PageSize);
            noteTamper("page (of another version)", index + 1);
            return SQLITE_IOERR_AUTH;
        }
    }
    // SQLite counts pages from 1, so index 0 is opened as page 1. Domain and number must equal
    // those given to seal in write.
    if (!s->cipher->open(page, s->state ? PageDomain : DatabaseDomain, static_cast<quint64>(index + 1))) {
        noteTamper("page", index + 1);
        return SQLITE_IOERR_AUTH;
    }
    return SQLITE_OK;
}

int SealbaseVfsMainFile::read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    SealFile* s = seal(f);
    auto* out = static_cast<unsigned char*>(buf);
    if (amt == PageSize && off % PageSize == 0)
        return readPage(s, off / PageSize, out);
    // Partial reads (the header fields of page 1): open the whole page, copy the part.
    int result = SQLITE_OK;
    // A read of 100 bytes starting 40 before a page boundary takes n = 40 from the first page and
    // 60 from the next. A page past the end contributes zeros and the loop goes on, but the short
    // read is still reported at the end.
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
int SealbaseVfsMainFile::listPreviousTag(SealFile* s, quint32 page) {
    // SQLite need not journal pages that were already free, yet examineJournal needs their old
    // tags to rebuild the header's digest. Pages beyond the committed count need no entry, since
    // playback truncates them away. A page already listed is skipped, because by then the table
    // holds its new tag.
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
    // The page number is stored big-endian, as be32 reads it back: page 258 becomes 0, 0, 1, 2.
    // Its old tag and a 32-byte MAC over both, bound to file and transaction, follow.
    record[0] = static_cast<unsigned char>(page >> 24);
    record[1] = static_cast<unsigned char>(page >> 16);
    record[2] = static_cast<unsigned char>(page >> 8);
    record[3] = static_cast<unsigned char>(page);
    std::memcpy(record + 4, v.tags[page - 1].data(), TagSize);
    const QByteArray tag = pageListTag(v, v.transaction, record);
    std::memcpy(record + 4 + TagSize, tag.constData(), 32);
    // The record must be on disk before the page is overwritten. Otherwise a crash could leave a
    // new page whose old tag is lost, and the journal would be refused.
    if (::write(v.pageListFd, record, sizeof record) != sizeof record || ::fdatasync(v.pageListFd) != 0)
        return SQLITE_IOERR_WRITE;
    v.listed.insert(page);
    return SQLITE_OK;
}

int SealbaseVfsMainFile::write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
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
        // This has to run before the table entry is replaced below, as it saves the tag found
        // there.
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
    // A write may skip pages: with 3 tags, writing index 5 grows the table to 6 and leaves blank
    // tags at 3 and 4 until those pages are written.
    if (size_t(index) >= v->tags.size())
        v->tags.resize(size_t(index) + 1, Tag{});
    v->tags[size_t(index)] = tagOf(s->scratch);
    return SQLITE_OK;
}

int SealbaseVfsMainFile::truncate(sqlite3_file* f, sqlite3_int64 size) {
    SealFile* s = seal(f);
    const int rc = passTruncate(f, size + HeaderSize);
    // The table shrinks after the file has done so, keeping both at the same page count; a size of
    // 5 * PageSize leaves 5 tags.
    if (rc == SQLITE_OK && s->state) {
        if (!s->state->dirty)
            becomeWriter(s);
        s->state->dirty = true;
        s->state->unsynced = true;
        s->state->tags.resize(size_t(size / PageSize));
    }
    return rc;
}

int SealbaseVfsMainFile::sync(sqlite3_file* f, int flags) {
    SealFile* s = seal(f);
    const int rc = xSync(f, flags);
    // A failed sync leaves the flag set, so commitVersion syncs the pages itself before it writes
    // the header.
    if (rc == SQLITE_OK && s->state)
        s->state->unsynced = false;
    return rc;
}

int SealbaseVfsMainFile::unlock(sqlite3_file* f, int level) {
    SealFile* s = seal(f);
    // Pages written outside a journaled transaction are committed when the lock goes.
    if (s->state && s->state->dirty && s->state->transaction.isEmpty() && level <= SQLITE_LOCK_SHARED)
        commitVersion(s);
    return xUnlock(f, level);
}

int SealbaseVfsMainFile::fileControl(sqlite3_file* f, int op, void* arg) {
    switch (op) {
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
        // Passing these on could let the base VFS extend the file beyond its counted pages, and
        // loadVersion refuses any length but the exact one.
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

int SealbaseVfsMainFile::sectorSize(sqlite3_file*) {
    return 512;
}
int SealbaseVfsMainFile::deviceCharacteristics(sqlite3_file*) {
    // Promising nothing keeps SQLite from relying on atomic writes to do without its rollback
    // journal.
    return 0;
}

int SealbaseVfsMainFile::open(SealFile* s, const char* name, const SecureBytes* key) {
    if (!key) {
        qCWarning(lcSealbase) << "A database was opened without a key";
        return SQLITE_NOTADB;
    }
    QByteArray header(HeaderSize, '\0');
    // The header must already exist in full: an empty or shorter file fails here, so a new
    // database cannot start from nothing through this path.
    if (s->real->pMethods->xRead(s->real, header.data(), HeaderSize, 0) != SQLITE_OK)
        return SQLITE_NOTADB;
    SealbaseFileHeader parsed;
    if (Error e = SealbaseFileHeader::parse(header, &parsed)) {
        qCWarning(lcSealbase).noquote() << "Unreadable database header:" << e.failureReason();
        return SQLITE_NOTADB;
    }
    if (parsed.verify(*key)) {
        qCWarning(lcSealbase) << "The key does not match the database header of" << name;
        return SQLITE_NOTADB;
    }
    s->cipher = new SealbasePageCipher(key->data());
    // Leaving the state unset is what marks the file as format 1 from here on.
    if (parsed.isLegacy())
        return SQLITE_OK;
    // The file id must be set before settleAndLoad, which may open journaled pages with this
    // cipher.
    s->cipher->setFileId(parsed.fileId());
    s->state = new VersionState;
    s->state->header = parsed;
    // This points into the cipher, not at the opener's key, so the cipher must live as long as the
    // state uses it.
    s->state->key = &s->cipher->key();
    s->state->name = name;
    return settleAndLoad(s);
}
