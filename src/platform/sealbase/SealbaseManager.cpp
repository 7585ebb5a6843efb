#include "platform/sealbase/SealbaseManager.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseAttachStatement.h"
#include "platform/sealbase/SealbaseConnection.h"
#include "platform/sealbase/SealbaseCopies.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseFiles.h"
#include "platform/sealbase/SealbaseVersionRecord.h"
#include "platform/sealbase/SealbaseVfs.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <QFileInfo>

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <mutex>

using SealbaseCopies::journalPathFor;
using SealbaseCopies::removeWithCompanions;

struct SealbaseManager::Private {
    QString path;
    int iterations = DefaultKdfIterations;
    SealbaseManagerDelegate* delegate = nullptr;
    mutable std::recursive_mutex mutex;
    std::unique_ptr<SealbaseConnection> connection;
    SecureBytes key;            // the open file's derived key
    SecureBytes cachedPassword; // the master password while unlocked
    std::function<void(int, int)> rekeyProgress;
    SealbaseVersionRecord versions;
    QString backupFolder;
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

    // A sealed copy of the open database (see SealbaseCopies::copyInto), with this manager's
    // settings unless given.
    Error copyInto(const QString& file, const SecureBytes& password, SecureBytes* keyOut, bool reportProgress,
                   const SealbaseVfs::Version* lineage = nullptr, int kdfIterations = 0) {
        return SealbaseCopies::copyInto(connection->handle(), file, password, keyOut,
                                        kdfIterations > 0 ? kdfIterations : iterations,
                                        reportProgress ? &rekeyProgress : nullptr, lineage);
    }

    // Opens the database file under `password`: the file's own settings, a format 1 file
    // upgraded to the current format, the version compared with the one last seen here.
    Error openFile(const SecureBytes& password) {
        SealbaseCopies::sweepLeftovers(QFileInfo(path).absolutePath());
        SealbaseCopies::sweepLeftovers(backupFolder);
        SecureBytes derived;
        SealbaseFileHeader header;
        if (Error e = SealbaseCopies::keyFor(path, password, &derived, &header))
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
        versions.noteOpened(connection ? connection->handle() : nullptr);
        return {};
    }

    // Rewrites a format 1 database in the current format (a sealed copy renamed over it).
    // When that fails the database stays open as it is, and the next open tries again.
    void upgrade(const SecureBytes& password, const SealbaseFileHeader& old) {
        const QString temp = SealbaseCopies::upgradePathFor(path);
        SecureBytes newKey;
        const SealbaseVfs::Version lineage = SealbaseCopies::upgradeLineage(old);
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
        } else if (SealbaseCopies::hasContent(d->path)) {
            failure = SealbaseErrors::make(SealbaseErrorExists);
        } else if (SealbaseFiles::removeIfPresent(d->path),
                   failure = SealbaseCopies::createHeader(d->path, secret, &key, d->iterations);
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
    if (Error e = SealbaseCopies::keyFor(databasePath(), SecureBytes::fromString(password), &key))
        return Error::set(error, e);
    return true;
}

void SealbaseManager::closeDatabase() {
    std::lock_guard lock(d->mutex);
    d->versions.remember(d->connection ? d->connection->handle() : nullptr);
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
        const QString temp = SealbaseCopies::rekeyPathFor(d->path);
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
    if (Error e = SealbaseCopies::replaceWithCopyOf(path, d->path))
        return Error::set(error, e);
    d->versions.noteRestored(header);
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
        bool isNew = false;
        if (Error e = SealbaseCopies::keyForAttached(attach->path, secret, d->iterations, &key, &isNew))
            return Error::set(error, e);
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
    d->versions.setRecord(record);
}

void SealbaseManager::setBackupFolder(const QString& folder) {
    std::lock_guard lock(d->mutex);
    d->backupFolder = folder;
}

bool SealbaseManager::isOlderThanLastOpened() const {
    std::lock_guard lock(d->mutex);
    return d->versions.isOlderThanLastOpened();
}

quint64 SealbaseManager::commitCounter() const {
    std::lock_guard lock(d->mutex);
    return d->connection ? SealbaseVfs::versionOf(d->connection->handle()).commitCounter : 0;
}
