#pragma once

// The version state of the VFS's format 2 files, shared by the VFS's methods
// (SealbaseVfs.cpp, SealbaseVfsMainFile.cpp) and its version and journal checks
// (SealbaseVfsVersion.cpp). Private to the encrypted database layer.

#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbasePageCipher.h"

#include <QByteArray>

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace SealbaseVfsDetail {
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

extern thread_local quint64 t_tamperCount;
extern sqlite3_vfs* g_base;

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
extern std::mutex g_writersMutex;
extern std::map<std::string, SealFile*> g_writers;

inline SealFile* seal(sqlite3_file* f) {
    return reinterpret_cast<SealFile*>(f);
}

// Counts a page that failed its authentication check and says where (SealbaseVfs.cpp).
void noteTamper(const char* what, sqlite3_int64 where);
// Methods of every file kind, passed to the platform's file (SealbaseVfs.cpp).
int xSync(sqlite3_file* f, int flags);
int xUnlock(sqlite3_file* f, int l);
int xFileControl(sqlite3_file* f, int op, void* arg);
int passTruncate(sqlite3_file* f, sqlite3_int64 size);
int passFileSize(sqlite3_file* f, sqlite3_int64* size);

inline quint32 be32(const unsigned char* p) {
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

inline Tag tagOf(const unsigned char* page) {
    Tag t;
    std::memcpy(t.data(), page + PageSize - TagSize, TagSize);
    return t;
}

// Counts a refused database and answers SQLite's authentication error.
int refuse(const char* why);
std::string pageListNameOf(const std::string& database);
// Puts our mark behind SQLite's fields of the journal header at `offset`.
void markJournalHeader(const VersionState& v, quint64 offset, unsigned char* header);
QByteArray pageListTag(const VersionState& v, const QByteArray& transaction, const unsigned char* record);
void closePageList(VersionState& v);
// Writes the header for the pages as they are now: the commit.
int commitVersion(SealFile* s);
void becomeWriter(SealFile* s);

enum class Verdict { NotHot, Stale, Valid, Forged };
// Checks a journal as a whole (see SealbaseVfsVersion.cpp).
Verdict examineJournal(SealFile* s, const QByteArray& journal, std::map<quint32, QByteArray>* originals,
                       std::vector<quint32>* listedPages, QByteArray* transactionOut);
// Settles a journal left by a process that ended in mid-transaction, then loads the version.
int settleAndLoad(SealFile* s);
// Another connection may have committed since this one last looked: take its version.
int refreshVersion(SealFile* s);

} // namespace SealbaseVfsDetail
