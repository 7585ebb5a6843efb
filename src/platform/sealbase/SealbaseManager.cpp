#include "platform/sealbase/SealbaseManager.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseAttachStatement.h"
#include "platform/sealbase/SealbaseConnection.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseFiles.h"
#include "platform/sealbase/SealbaseVfs.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <mutex>

namespace {
constexpr int RekeyBatchPages = 256;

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

// A sealed file and everything SQLite and the VFS keep beside it.
void removeWithCompanions(const QString& path) {
    SealbaseFiles::removeIfPresent(path);
    SealbaseFiles::removeIfPresent(journalPathFor(path));
    SealbaseFiles::removeIfPresent(journalPathFor(path) + QStringLiteral("-pages"));
}

bool isSealedFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArrayLiteral("Keyloft Sealbase");
}

// Copies being written by a manager of this process: not leftovers.
std::mutex g_copiesMutex;
QSet<QString> g_copiesInProgress;

struct CopyInProgress {
    explicit CopyInProgress(const QString& path) : path(QFileInfo(path).absoluteFilePath()) {
        std::lock_guard lock(g_copiesMutex);
        g_copiesInProgress.insert(this->path);
    }
    ~CopyInProgress() {
        std::lock_guard lock(g_copiesMutex);
        g_copiesInProgress.remove(path);
    }
    CopyInProgress(const CopyInProgress&) = delete;
    CopyInProgress& operator=(const CopyInProgress&) = delete;
    QString path;
};

bool isCopyInProgress(const QString& path) {
    std::lock_guard lock(g_copiesMutex);
    return g_copiesInProgress.contains(QFileInfo(path).absoluteFilePath());
}

// Removes what a killed rekey, upgrade, restore or backup left in `folder`: sealed files
// named *.rekey, *.upgrade, *.restore or *.partial, and their journals.
void sweepLeftovers(const QString& folder) {
    if (folder.isEmpty())
        return;
    static const QStringList Suffixes = {QStringLiteral(".rekey"), QStringLiteral(".upgrade"),
                                         QStringLiteral(".restore"), QStringLiteral(".partial")};
    const QDir dir(folder);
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
                SealbaseFiles::removeIfPresent(path);
            }
        }
    }
}

QString versionKeyFor(const QByteArray& fileId) {
    return QStringLiteral("SealbaseCommitCounter-%1").arg(QString::fromLatin1(fileId.toHex()));
}

// A file that exists with content; an empty file (a failed earlier creation) does not count.
bool hasContent(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}
} // namespace

struct SealbaseManager::Private {
    QString path;
    int iterations = DefaultKdfIterations;
    SealbaseManagerDelegate* delegate = nullptr;
    mutable std::recursive_mutex mutex;
    std::unique_ptr<SealbaseConnection> connection;
    SecureBytes key;            // the open file's derived key
    SecureBytes cachedPassword; // the master password while unlocked
    std::function<void(int, int)> rekeyProgress;
    QPointer<UserDefaults> versionRecord; // cleared if the configuration goes first at exit
    QString backupFolder;
    bool olderThanLastOpened = false;
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>(QStringLiteral("sealbase"));
    // An open transaction belongs to the thread that began it: that thread keeps one extra
    // lock of `mutex` until the transaction ends, so statements of other threads wait for the
    // end instead of joining it (and being undone by its rollback).
    int transactionHolds = 0;

    // With `mutex` held: gives up the transaction's lock once no transaction is open.
    void releaseTransactionHold() {
        if (connection && !sqlite3_get_autocommit(connection->handle()))
            return;
        for (; transactionHolds > 0; --transactionHolds)
            mutex.unlock();
    }

    // Verifies `password` against the header of `file` and derives its key.
    Error keyFor(const QString& file, const SecureBytes& password, SecureBytes* out,
                 SealbaseFileHeader* headerOut = nullptr) const {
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

    // Writes a new header for `file` under `password` with `kdfIterations` (this manager's
    // setting when 0). A copy of the open database carries on its identity and counter.
    Error createHeader(const QString& file, const SecureBytes& password, SecureBytes* out, int kdfIterations = 0,
                       const SealbaseVfs::Version* lineage = nullptr) const {
        SealbaseFileHeader header;
        if (Error e = SealbaseFileHeader::createNew(kdfIterations > 0 ? kdfIterations : iterations, &header))
            return e;
        if (lineage && lineage->format >= SealbaseFileHeader::FormatVersion)
            header.continueFrom(lineage->fileId, lineage->commitCounter);
        SecureBytes derived = header.deriveKey(password);
        if (Error e = SealbaseFiles::createFile(file, header.serialize(derived)))
            return e;
        *out = std::move(derived);
        return {};
    }

    // Copies the open database page by page (a consistent snapshot) into a new sealed file
    // at `file` under `password`; the file is synced to disk. On failure nothing is left.
    // The copy carries on `lineage` (identity and counter), by default the open file's.
    Error copyInto(const QString& file, const SecureBytes& password, SecureBytes* keyOut, bool reportProgress,
                   const SealbaseVfs::Version* lineage = nullptr, int kdfIterations = 0) {
        const CopyInProgress inProgress(file);
        removeWithCompanions(file);
        SecureBytes key;
        const SealbaseVfs::Version own = SealbaseVfs::versionOf(connection->handle());
        Error failure = createHeader(file, password, &key, kdfIterations, lineage ? lineage : &own);
        std::unique_ptr<SealbaseConnection> copy;
        if (!failure)
            copy = SealbaseConnection::open(file, key, true, &failure);
        if (copy) {
            sqlite3_backup* backup = sqlite3_backup_init(copy->handle(), "main", connection->handle(), "main");
            int rc = backup ? SQLITE_OK : sqlite3_extended_errcode(copy->handle());
            while (backup && (rc = sqlite3_backup_step(backup, RekeyBatchPages)) == SQLITE_OK) {
                const int total = sqlite3_backup_pagecount(backup);
                if (reportProgress && rekeyProgress)
                    rekeyProgress(total - sqlite3_backup_remaining(backup), total);
            }
            if (backup)
                rc = sqlite3_backup_finish(backup);
            if (rc != SQLITE_OK && rc != SQLITE_DONE)
                failure = SealbaseErrors::fromSqlite(rc, copy->handle(), false);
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

    // Opens the database file under `password`: the file's own settings, a format 1 file
    // upgraded to the current format, the version compared with the one last seen here.
    Error openFile(const SecureBytes& password) {
        sweepLeftovers(QFileInfo(path).absolutePath());
        sweepLeftovers(backupFolder);
        SecureBytes derived;
        SealbaseFileHeader header;
        if (Error e = keyFor(path, password, &derived, &header))
            return e;
        if (header.isLegacy() && QFileInfo(path).size() <= SealbaseFileHeader::Size)
            return SealbaseErrors::make(SealbaseErrorTampered, QStringLiteral("the database file has lost its pages"));
        // Only a file whose header states that it never had a page is set up as new: the
        // creation was cut short before its first commit.
        const bool isNew = !header.isLegacy() && header.pageCount() == 0;
        Error failure;
        connection = SealbaseConnection::open(path, derived, isNew, &failure);
        if (!connection)
            return failure;
        key = std::move(derived);
        if (header.isLegacy())
            upgrade(password, header);
        noteVersion();
        return {};
    }

    // Rewrites a format 1 database in the current format (a sealed copy renamed over it).
    // When that fails the database stays open as it is, and the next open tries again.
    // Its identity follows from the old file's salt, so that an older copy of the old file,
    // upgraded again, is still known as older.
    void upgrade(const SecureBytes& password, const SealbaseFileHeader& old) {
        const QString temp = upgradePathFor(path);
        SecureBytes newKey;
        SealbaseVfs::Version lineage;
        lineage.format = SealbaseFileHeader::FormatVersion;
        lineage.fileId = QCryptographicHash::hash(QByteArrayLiteral("Keyloft Sealbase upgrade") + old.salt(),
                                                  QCryptographicHash::Sha256)
                             .left(SealbaseFileHeader::FileIdSize);
        Error failure = copyInto(temp, password, &newKey, false, &lineage, old.iterations());
        if (!failure && !(failure = SealbaseFiles::replaceFile(temp, path))) {
            connection.reset();
            connection = SealbaseConnection::open(path, newKey, false, &failure);
            key = std::move(newKey);
        }
        if (failure) {
            removeWithCompanions(temp);
            qCWarning(lcSealbase).noquote() << "The database stays in its older format:" << failure.toString();
            if (!connection)
                connection = SealbaseConnection::open(path, key, false, &failure);
            return;
        }
        qCInfo(lcSealbase) << "Upgraded the database to format" << SealbaseFileHeader::FormatVersion;
    }

    // Compares the open file's commit counter with the one last seen on this computer, and
    // remembers the current one.
    void noteVersion() {
        olderThanLastOpened = false;
        rememberVersion(true);
    }

    void rememberVersion(bool compare) {
        if (!versionRecord || !connection)
            return;
        const SealbaseVfs::Version version = SealbaseVfs::versionOf(connection->handle());
        if (version.format < SealbaseFileHeader::FormatVersion)
            return;
        const QString entry = versionKeyFor(version.fileId);
        const qint64 counter = static_cast<qint64>(version.commitCounter);
        if (compare && versionRecord->hasStoredValue(entry) && counter < versionRecord->integerForKey(entry)) {
            olderThanLastOpened = true;
            qCWarning(lcSealbase) << "The database is older than the one last opened here:" << counter << "<"
                                  << versionRecord->integerForKey(entry);
        }
        versionRecord->setInteger(entry, counter);
    }
};

SealbaseManager::SealbaseManager(const QString& path, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->path = path;
}

SealbaseManager::~SealbaseManager() {
    d->queue.reset(); // runs what is queued while the database is still there
    reallyCloseDatabase();
}

SealbaseManager* SealbaseManager::sharedManager() {
    static SealbaseManager shared;
    return &shared;
}

bool SealbaseManager::passwordIsValid(const QString& password) {
    return !password.trimmed().isEmpty();
}

void SealbaseManager::setKdfIterations(int iterations) {
    if (iterations < 1) {
        qCWarning(lcSealbase) << "Ignored a key-derivation iteration count below 1";
        return;
    }
    std::lock_guard lock(d->mutex);
    d->iterations = iterations;
}

int SealbaseManager::kdfIterations() const {
    std::lock_guard lock(d->mutex);
    return d->iterations;
}

void SealbaseManager::setUseHMACPageProtection(bool on) {
    if (!on)
        qCWarning(lcSealbase) << "Page authentication cannot be turned off; it stays on";
}

QUrl SealbaseManager::databaseUrl() const {
    return QUrl::fromLocalFile(databasePath());
}
void SealbaseManager::setDatabaseUrl(const QUrl& url) {
    setDatabasePath(url.toLocalFile());
}

QString SealbaseManager::databasePath() const {
    std::lock_guard lock(d->mutex);
    return d->path;
}

void SealbaseManager::setDatabasePath(const QString& path) {
    std::lock_guard lock(d->mutex);
    if (path == d->path)
        return;
    closeDatabase(); // statements must not reach the previous file
    d->path = path;
}

bool SealbaseManager::databaseExists() const {
    return QFileInfo(databasePath()).isFile();
}

void SealbaseManager::setDelegate(SealbaseManagerDelegate* delegate) {
    std::lock_guard lock(d->mutex);
    d->delegate = delegate;
}

SealbaseManagerDelegate* SealbaseManager::delegate() const {
    std::lock_guard lock(d->mutex);
    return d->delegate;
}

bool SealbaseManager::isOpen() const {
    std::lock_guard lock(d->mutex);
    return d->connection != nullptr;
}

bool SealbaseManager::openKeyloftDatabaseWithPassword(const QString& password, Error* error) {
    {
        std::lock_guard lock(d->mutex);
        if (!passwordIsValid(password))
            return Error::set(error, SealbaseErrors::make(SealbaseErrorWrongPassword));
        SecureBytes secret = SecureBytes::fromString(password);
        closeDatabase();
        if (Error e = d->openFile(secret))
            return Error::set(error, e);
        d->cachedPassword = std::move(secret);
    }
    if (SealbaseManagerDelegate* target = delegate())
        target->didOpenDatabase(this);
    return true;
}

bool SealbaseManager::openDatabaseWithCachedPassword(Error* error) {
    std::lock_guard lock(d->mutex);
    if (d->cachedPassword.isEmpty())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen, QStringLiteral("no cached password")));
    closeDatabase();
    if (Error e = d->openFile(d->cachedPassword))
        return Error::set(error, e);
    return true;
}

bool SealbaseManager::reopenDatabase(Error* error) {
    return openDatabaseWithCachedPassword(error);
}

bool SealbaseManager::createKeyloftDatabaseWithPassword(const QString& password, Error* error) {
    Error failure;
    {
        std::lock_guard lock(d->mutex);
        closeDatabase();
        SecureBytes secret = SecureBytes::fromString(password);
        SecureBytes key;
        if (!passwordIsValid(password)) {
            failure = SealbaseErrors::make(SealbaseErrorInvalidPassword);
        } else if (hasContent(d->path)) {
            failure = SealbaseErrors::make(SealbaseErrorExists);
        } else if (SealbaseFiles::removeIfPresent(d->path), failure = d->createHeader(d->path, secret, &key);
                   !failure) {
            d->connection = SealbaseConnection::open(d->path, key, true, &failure);
            if (!d->connection) {
                SealbaseFiles::removeIfPresent(d->path); // we made it; leave no unusable file
                SealbaseFiles::removeIfPresent(journalPathFor(d->path));
            } else {
                d->key = std::move(key);
                d->cachedPassword = std::move(secret);
            }
        }
    }
    SealbaseManagerDelegate* target = delegate();
    if (failure) {
        qCWarning(lcSealbase).noquote() << "Database creation failed:" << failure.toString();
        if (target)
            target->didEncounterDatabaseError(this, failure);
        return Error::set(error, failure);
    }
    if (target)
        target->didCreateDatabase(this);
    return true;
}

bool SealbaseManager::checkPassword(const QString& password, Error* error) const {
    if (!passwordIsValid(password))
        return Error::set(error, SealbaseErrors::make(SealbaseErrorWrongPassword));
    SecureBytes key;
    if (Error e = d->keyFor(databasePath(), SecureBytes::fromString(password), &key))
        return Error::set(error, e);
    return true;
}

void SealbaseManager::closeDatabase() {
    std::lock_guard lock(d->mutex);
    d->rememberVersion(false);
    d->connection.reset();
    d->key.clear();
    d->releaseTransactionHold();
}

void SealbaseManager::reallyCloseDatabase() {
    std::lock_guard lock(d->mutex);
    closeDatabase();
    d->cachedPassword.clear();
}

SecureBytes SealbaseManager::cachedPassword() const {
    std::lock_guard lock(d->mutex);
    return d->cachedPassword.clone();
}

void SealbaseManager::setCachedPassword(const QString& password) {
    std::lock_guard lock(d->mutex);
    d->cachedPassword = SecureBytes::fromString(password);
}

void SealbaseManager::setRekeyProgressHandler(std::function<void(int, int)> handler) {
    std::lock_guard lock(d->mutex);
    d->rekeyProgress = std::move(handler);
}

bool SealbaseManager::rekeyDatabaseWithPassword(const QString& newPassword, Error* error) {
    Error failure;
    {
        std::lock_guard lock(d->mutex);
        const QString temp = rekeyPathFor(d->path);
        SecureBytes secret = SecureBytes::fromString(newPassword);
        SecureBytes key;
        if (!d->connection) {
            failure = SealbaseErrors::make(SealbaseErrorNotOpen);
        } else if (!passwordIsValid(newPassword)) {
            failure = SealbaseErrors::make(SealbaseErrorInvalidPassword);
        } else if (inTransaction()) {
            failure = SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("a transaction is open"));
        } else if (!(failure = d->copyInto(temp, secret, &key, true))) {
            failure = SealbaseFiles::replaceFile(temp, d->path);
            if (!failure) {
                d->connection.reset();
                d->connection = SealbaseConnection::open(d->path, key, false, &failure);
                d->key = std::move(key);
                d->cachedPassword = std::move(secret);
            }
        }
        if (failure)
            removeWithCompanions(temp);
    }
    if (!failure)
        return true;
    qCWarning(lcSealbase).noquote() << "Rekey failed:" << failure.toString();
    if (SealbaseManagerDelegate* target = delegate())
        target->didEncounterRekeyError(this);
    return Error::set(error, failure);
}

bool SealbaseManager::backupDatabaseToPath(const QString& path, Error* error) {
    std::lock_guard lock(d->mutex);
    if (!d->connection)
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
    if (inTransaction())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("a transaction is open")));
    if (QFileInfo::exists(path))
        return Error::set(error, SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("the file exists already")));
    const QString temp = path + QStringLiteral(".partial");
    if (Error e = d->copyInto(temp, d->cachedPassword, nullptr, false))
        return Error::set(error, e);
    if (Error e = SealbaseFiles::replaceFile(temp, path)) {
        removeWithCompanions(temp);
        return Error::set(error, e);
    }
    return true;
}

bool SealbaseManager::restoreDatabaseFromFileAtPath(const QString& path, Error* error) {
    std::lock_guard lock(d->mutex);
    SealbaseFileHeader header;
    if (Error e = SealbaseFileHeader::load(path, &header))
        return Error::set(error, e);
    closeDatabase();
    const QString temp = restorePathFor(d->path);
    const CopyInProgress inProgress(temp);
    SealbaseFiles::removeIfPresent(temp);
    if (Error e = SealbaseFiles::copyFile(path, temp))
        return Error::set(error, e);
    // A journal left by the current file must never be played onto the restored one.
    if (!SealbaseFiles::removeIfPresent(journalPathFor(d->path))) {
        SealbaseFiles::removeIfPresent(temp);
        return Error::set(error, SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("cannot remove the journal")));
    }
    if (Error e = SealbaseFiles::replaceFile(temp, d->path)) {
        SealbaseFiles::removeIfPresent(temp);
        return Error::set(error, e);
    }
    SealbaseFiles::removeIfPresent(journalPathFor(d->path) + QStringLiteral("-pages"));
    // An explicit revert: the restored version is the one to compare later opens with.
    if (d->versionRecord && !header.isLegacy())
        d->versionRecord->setInteger(versionKeyFor(header.fileId()), static_cast<qint64>(header.commitCounter()));
    d->olderThanLastOpened = false;
    return true;
}

bool SealbaseManager::execute(const QString& sql, Error* error) {
    return execute(sql, {}, error);
}

bool SealbaseManager::execute(const QString& sql, const QVariantList& params, Error* error) {
    std::lock_guard lock(d->mutex);
    if (!d->connection)
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
    if (auto attach = SealbaseAttachStatement::parse(sql, params)) {
        SecureBytes secret = SecureBytes::fromString(attach->password.toString());
        SecureBytes key;
        bool isNew = !hasContent(attach->path);
        SealbaseFileHeader header;
        Error e = isNew ? (SealbaseFiles::removeIfPresent(attach->path), d->createHeader(attach->path, secret, &key))
                        : d->keyFor(attach->path, secret, &key, &header);
        if (e)
            return Error::set(error, e);
        isNew = isNew || (!header.isLegacy() && header.pageCount() == 0);
        return d->connection->attach(attach->path, attach->schema, key, isNew, error);
    }
    return d->connection->run(sql, params, nullptr, error);
}

SqlRows SealbaseManager::rowsFor(const QString& sql, const QVariantList& params, Error* error) {
    std::lock_guard lock(d->mutex);
    SqlRows rows;
    if (!d->connection) {
        Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
        return rows;
    }
    if (!d->connection->run(sql, params, &rows, error))
        rows.clear();
    return rows;
}

bool SealbaseManager::forEachRow(const QString& sql, const QVariantList& params, const SqlRowHandler& handler,
                                 Error* error) {
    std::lock_guard lock(d->mutex);
    if (!d->connection)
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
    return d->connection->run(sql, params, handler, error);
}

QVariant SealbaseManager::scalar(const QString& sql, const QVariantList& params, Error* error) {
    std::lock_guard lock(d->mutex);
    QVariant first;
    if (!d->connection) {
        Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
        return first;
    }
    if (!d->connection->run(sql, params, nullptr, error, &first))
        return {};
    return first;
}

qint64 SealbaseManager::lastInsertRowId() const {
    std::lock_guard lock(d->mutex);
    return d->connection ? sqlite3_last_insert_rowid(d->connection->handle()) : 0;
}

int SealbaseManager::changes() const {
    std::lock_guard lock(d->mutex);
    return d->connection ? sqlite3_changes(d->connection->handle()) : 0;
}

bool SealbaseManager::beginTransaction(Error* error) {
    d->mutex.lock(); // waits for another thread's transaction to end; kept until this one ends
    if (!execute(QStringLiteral("BEGIN IMMEDIATE;"), error)) {
        d->mutex.unlock();
        return false;
    }
    ++d->transactionHolds;
    return true;
}

bool SealbaseManager::commitTransaction(Error* error) {
    std::lock_guard lock(d->mutex);
    const bool committed = execute(QStringLiteral("COMMIT;"), error);
    d->releaseTransactionHold();
    return committed;
}

bool SealbaseManager::rollbackTransaction() {
    std::lock_guard lock(d->mutex);
    bool rolledBack = true;
    if (inTransaction()) {
        Error ignored;
        rolledBack = execute(QStringLiteral("ROLLBACK;"), &ignored);
    }
    d->releaseTransactionHold();
    return rolledBack;
}

bool SealbaseManager::inTransaction() const {
    std::lock_guard lock(d->mutex);
    return d->connection && !sqlite3_get_autocommit(d->connection->handle());
}

void SealbaseManager::inQueue(const std::function<void(SealbaseManager*)>& block) {
    d->queue->sync([&] { block(this); });
}

void SealbaseManager::inQueueAsync(std::function<void(SealbaseManager*)> block) {
    d->queue->async([this, block = std::move(block)] { block(this); });
}

bool SealbaseManager::isOnQueue() const {
    return d->queue->isCurrent();
}

int SealbaseManager::schemaVersion() const {
    std::lock_guard lock(d->mutex);
    if (!d->connection)
        return -1;
    SqlRows rows;
    if (!d->connection->run(QStringLiteral("PRAGMA user_version;"), {}, &rows, nullptr) || rows.isEmpty())
        return -1;
    return rows.first().value(QStringLiteral("user_version")).toInt();
}

bool SealbaseManager::setSchemaVersion(int version, Error* error) {
    // PRAGMA takes no parameters; the value is an integer we format ourselves.
    return execute(QStringLiteral("PRAGMA user_version = %1;").arg(version), error);
}

qint64 SealbaseManager::databaseSize() const {
    const QFileInfo info(databasePath());
    return info.isFile() ? info.size() : 0;
}

QString SealbaseManager::cipherVersion() const {
    return QString::number(SealbaseFileHeader::FormatVersion);
}

QString SealbaseManager::cipherProvider() const {
    return QStringLiteral("OpenSSL %1").arg(QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION_STRING)));
}

sqlite3* SealbaseManager::handle() const {
    std::lock_guard lock(d->mutex);
    return d->connection ? d->connection->handle() : nullptr;
}

void SealbaseManager::setVersionRecord(UserDefaults* record) {
    std::lock_guard lock(d->mutex);
    d->versionRecord = record;
}

void SealbaseManager::setBackupFolder(const QString& folder) {
    std::lock_guard lock(d->mutex);
    d->backupFolder = folder;
}

bool SealbaseManager::isOlderThanLastOpened() const {
    std::lock_guard lock(d->mutex);
    return d->olderThanLastOpened;
}

quint64 SealbaseManager::commitCounter() const {
    std::lock_guard lock(d->mutex);
    return d->connection ? SealbaseVfs::versionOf(d->connection->handle()).commitCounter : 0;
}
