/*
 * Creates, keys and clears away the sealed files beside a database. copyInto writes a fresh
 * header, opens the file as new and lets SQLite's backup API fill it, leaving it to the caller to
 * move the result into place; replaceWithCopyOf copies the file as it is and does the move itself.
 * Both mark the path they write in a process-wide set guarded by a mutex, and sweepLeftovers skips
 * marked paths. keyFor and createHeader turn a password and a header into the file's key, and
 * keyForAttached chooses between them.
 */
#include "platform/sealbase/SealbaseCopies.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseConnection.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <memory>
#include <mutex>

namespace SealbaseCopies {

namespace {
constexpr int RekeyBatchPages = 256;

// A matching name is not enough to delete a file: its first 16 bytes must be the sealed format's
// mark too. A shorter file gives fewer bytes and does not match.
bool isSealedFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayLiteral("Keyloft Sealbase");
}

// Copies being written by a manager of this process: not leftovers.
std::mutex g_copiesMutex;
// Holds absolute paths, so insertion and lookup must both go through absoluteFilePath.
QSet<QString> g_copiesInProgress;

bool isCopyInProgress(const QString& path) {
    std::lock_guard lock(g_copiesMutex);
    return g_copiesInProgress.contains(QFileInfo(path).absoluteFilePath());
}
} // namespace

QString rekeyPathFor(const QString& path) {
    return path + QStringLiteral(".rekey");
}
QString restorePathFor(const QString& path) {
    return path + QStringLiteral(".restore");
}
QString upgradePathFor(const QString& path) {
    return path + QStringLiteral(".upgrade");
}
QString journalPathFor(const QString& path) {
    return path + QStringLiteral("-journal");
}

// For db.rekey this also takes db.rekey-journal and db.rekey-journal-pages.
void removeWithCompanions(const QString& path) {
    SealbaseFiles::removeIfPresent(path);
    SealbaseFiles::removeIfPresent(journalPathFor(path));
    SealbaseFiles::removeIfPresent(journalPathFor(path) + QStringLiteral("-pages"));
}

bool hasContent(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The set keeps no count, so a path must not be marked twice at once: the first mark to end would
// remove it for both.
InProgress::InProgress(const QString& path) : m_path(QFileInfo(path).absoluteFilePath()) {
    std::lock_guard lock(g_copiesMutex);
    g_copiesInProgress.insert(m_path);
}

InProgress::~InProgress() {
    std::lock_guard lock(g_copiesMutex);
    g_copiesInProgress.remove(m_path);
}

void sweepLeftovers(const QString& folder) {
    // QDir reads an empty name as the current directory, which must not be swept.
    if (folder.isEmpty())
        return;
    static const QStringList Suffixes = {QStringLiteral(".rekey"), QStringLiteral(".upgrade"),
                                         QStringLiteral(".restore"), QStringLiteral(".partial")};
    const QDir dir(folder);
    // The list is taken once, so removing files inside the loop does not disturb it.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        for (const QString& suffix : Suffixes) {
            const QString path = dir.filePath(name);
            if (name.endsWith(suffix) && !isCopyInProgress(path) && isSealedFile(path)) {
                qCInfo(lcSealbase).noquote() << "Removed a left-over copy:" << name;
                removeWithCompanions(path);
            } else if ((name.endsWith(suffix + QStringLiteral("-journal")) ||
                        name.endsWith(suffix + QStringLiteral("-journal-pages"))) &&
                       !QFileInfo::exists(dir.filePath(name.left(name.indexOf(suffix) + suffix.size())))) {
                // A journal goes only when its copy is gone: "db.rekey-journal" is cut back to
                // "db.rekey", and if that file exists the journal stays, since the copy may still
                // need it.
                SealbaseFiles::removeIfPresent(path);
            }
        }
    }
}

// `out` and `headerOut` are written only after the key has been verified, so a wrong password
// leaves both as they were.
Error keyFor(const QString& file, const SecureBytes& password, SecureBytes* out, SealbaseFileHeader* headerOut) {
    SealbaseFileHeader header;
    if (Error e = SealbaseFileHeader::load(file, &header))
        return e;
    SecureBytes derived = header.deriveKey(password);
    if (Error e = header.verify(derived))
        return e;
    *out = std::move(derived);
    if (headerOut)
        *headerOut = header;
    return {};
}

Error createHeader(const QString& file, const SecureBytes& password, SecureBytes* out, int kdfIterations,
                   const SealbaseVfs::Version* lineage) {
    SealbaseFileHeader header;
    if (Error e = SealbaseFileHeader::createNew(kdfIterations, &header))
        return e;
    // Without a lineage, or with one from an older format, the header stays as createNew made it.
    if (lineage && lineage->format >= SealbaseFileHeader::FormatVersion)
        header.continueFrom(lineage->fileId, lineage->commitCounter);
    SecureBytes derived = header.deriveKey(password);
    if (Error e = SealbaseFiles::createFile(file, header.serialize(derived)))
        return e;
    *out = std::move(derived);
    return {};
}

// A file that exists also counts as new when its header records no page, as after a creation cut
// short. For a legacy header the page count is not consulted.
Error keyForAttached(const QString& path, const SecureBytes& password, int kdfIterations, SecureBytes* key,
                     bool* isNew) {
    const bool missing = !hasContent(path);
    SealbaseFileHeader header;
    // The comma expression clears away an empty file before createHeader writes the new one.
    Error e = missing ? (SealbaseFiles::removeIfPresent(path), createHeader(path, password, key, kdfIterations))
                      : keyFor(path, password, key, &header);
    if (e)
        return e;
    *isNew = missing || (!header.isLegacy() && header.pageCount() == 0);
    return {};
}

Error replaceWithCopyOf(const QString& source, const QString& target) {
    const QString temp = restorePathFor(target);
    const InProgress inProgress(temp);
    SealbaseFiles::removeIfPresent(temp);
    // The copy is finished before the target's journal is touched, so a failed copy leaves the
    // target as it was.
    if (Error e = SealbaseFiles::copyFile(source, temp))
        return e;
    // A journal left by the current file must never be played onto the restored one.
    if (!SealbaseFiles::removeIfPresent(journalPathFor(target))) {
        SealbaseFiles::removeIfPresent(temp);
        return SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("cannot remove the journal"));
    }
    if (Error e = SealbaseFiles::replaceFile(temp, target)) {
        SealbaseFiles::removeIfPresent(temp);
        return e;
    }
    // The restored file is in place by now, so the outcome of this removal no longer affects the
    // result.
    SealbaseFiles::removeIfPresent(journalPathFor(target) + QStringLiteral("-pages"));
    return {};
}

Error copyInto(sqlite3* source, const QString& file, const SecureBytes& password, SecureBytes* keyOut,
               int kdfIterations, const std::function<void(int, int)>* progress, const SealbaseVfs::Version* lineage) {
    const InProgress inProgress(file);
    removeWithCompanions(file);
    SecureBytes key;
    // The source's own identity and counter, used when the caller passes no lineage.
    const SealbaseVfs::Version own = SealbaseVfs::versionOf(source);
    Error failure = createHeader(file, password, &key, kdfIterations, lineage ? lineage : &own);
    std::unique_ptr<SealbaseConnection> copy;
    if (!failure)
        copy = SealbaseConnection::open(file, key, true, &failure);
    if (copy) {
        sqlite3_backup* backup = sqlite3_backup_init(copy->handle(), "main", source, "main");
        // When sqlite3_backup_init fails, it leaves its error in the destination connection, so
        // the code is read from the copy.
        int rc = backup ? SQLITE_OK : sqlite3_extended_errcode(copy->handle());
        // Each step copies up to 256 pages. For 600 pages, progress is reported at 256 and 512;
        // the step with the last 88 returns SQLITE_DONE and ends the loop without a report.
        while (backup && (rc = sqlite3_backup_step(backup, RekeyBatchPages)) == SQLITE_OK) {
            const int total = sqlite3_backup_pagecount(backup);
            if (progress && *progress)
                (*progress)(total - sqlite3_backup_remaining(backup), total);
        }
        // Needed however the loop ended, because it frees the backup object; its result replaces
        // that of the last step.
        if (backup)
            rc = sqlite3_backup_finish(backup);
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            failure = SealbaseErrors::fromSqlite(rc, copy->handle(), false);
        // The copy is closed before the file is synced, or removed after a failure, so this
        // connection no longer holds it open.
        copy.reset();
    }
    if (!failure)
        failure = SealbaseFiles::syncFile(file);
    if (failure) {
        removeWithCompanions(file);
        return failure;
    }
    if (keyOut)
        *keyOut = std::move(key);
    return {};
}

// Equal salts hash to equal identities, with no state kept between upgrades. The SHA-256 digest is
// cut to the length of a file id.
SealbaseVfs::Version upgradeLineage(const SealbaseFileHeader& old) {
    SealbaseVfs::Version lineage;
    lineage.format = SealbaseFileHeader::FormatVersion;
    lineage.fileId =
        QCryptographicHash::hash(QByteArrayLiteral("Keyloft Sealbase upgrade") + old.salt(), QCryptographicHash::Sha256)
            .left(SealbaseFileHeader::FileIdSize);
    return lineage;
}

} // namespace SealbaseCopies
