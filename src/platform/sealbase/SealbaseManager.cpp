/*
 * Gives the program one encrypted SQLite database to open, query, rekey, back up and restore.
 * Calls take the recursive mutex in Private and pass the work to the database file or its
 * connection; statements fail with the not-open error while there is no connection.
 * beginTransaction keeps an extra lock until the transaction ends, which holds other threads back.
 * The cached password outlives closeDatabase, so that the database can be reopened without asking,
 * until reallyCloseDatabase clears it. Open, create and rekey call the delegate after their own
 * lock is released.
 */
#include "platform/sealbase/SealbaseManager.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseAttachStatement.h"
#include "platform/sealbase/SealbaseConnection.h"
#include "platform/sealbase/SealbaseCopies.h"
#include "platform/sealbase/SealbaseDatabaseFile.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseVersionRecord.h"
#include "platform/sealbase/SealbaseVfs.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"

#include <QFileInfo>

#include <openssl/crypto.h>
#include <sqlite3.h>

#include <mutex>

struct SealbaseManager::Private {
    // Not owned: nothing here deletes it, so it must outlive the manager or be reset first.
    SealbaseManagerDelegate* delegate = nullptr;
    // Recursive, because methods call one another while holding it, as commitTransaction does with
    // execute.
    mutable std::recursive_mutex mutex;
    SealbaseDatabaseFile file{DefaultKdfIterations};
    std::unique_ptr<SerialQueue> queue = std::make_unique<SerialQueue>(QStringLiteral("sealbase"));
    // An open transaction belongs to the thread that began it: that thread keeps one extra
    // lock of `mutex` until the transaction ends, so statements of other threads wait for the
    // end instead of joining it (and being undone by its rollback).
    int transactionHolds = 0;

    // With `mutex` held: gives up the transaction's lock once no transaction is open.
    void releaseTransactionHold() {
        // A COMMIT that fails may leave the transaction open; the lock then stays, and the thread
        // can retry or roll back.
        if (file.inTransaction())
            return;
        // Gives back the counted locks and not the caller's own. In a commit the thread holds two,
        // one from beginTransaction and one from the guard: this loop releases the first, the
        // guard the second.
        for (; transactionHolds > 0; --transactionHolds)
            mutex.unlock();
    }
};

SealbaseManager::SealbaseManager(const QString& path, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>()) {
    d->file.setPath(path);
}

SealbaseManager::~SealbaseManager() {
    d->queue.reset(); // runs what is queued while the database is still there
    reallyCloseDatabase();
}

SealbaseManager* SealbaseManager::sharedManager() {
    // Built on first use, which C++ makes safe across threads, and kept until the program exits.
    static SealbaseManager shared;
    return &shared;
}

bool SealbaseManager::passwordIsValid(const QString& password) {
    return !password.trimmed().isEmpty();
}

void SealbaseManager::setKdfIterations(int iterations) {
    // A count below 1 would produce files that SealbaseFileHeader::parse refuses, so the old
    // setting stays.
    if (iterations < 1) {
        qCWarning(lcSealbase) << "Ignored a key-derivation iteration count below 1";
        return;
    }
    std::lock_guard lock(d->mutex);
    d->file.setIterations(iterations);
}

int SealbaseManager::kdfIterations() const {
    std::lock_guard lock(d->mutex);
    return d->file.iterations();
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
    return d->file.path();
}

// The new path is not opened here. The cached password is kept, so openDatabaseWithCachedPassword
// will try it on the new file.
void SealbaseManager::setDatabasePath(const QString& path) {
    std::lock_guard lock(d->mutex);
    if (path == d->file.path())
        return;
    closeDatabase(); // statements must not reach the previous file
    d->file.setPath(path);
}

bool SealbaseManager::databaseExists() const {
    // A folder at this path does not count as a database.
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
    return d->file.connection() != nullptr;
}

// The previous connection is closed before the new one is tried, so a failure leaves the database
// closed. The password is cached after the file has accepted it; a failed attempt leaves the
// earlier cached one in place. A blank password is refused before anything is closed.
bool SealbaseManager::openKeyloftDatabaseWithPassword(const QString& password, Error* error) {
    {
        std::lock_guard lock(d->mutex);
        if (!passwordIsValid(password))
            return Error::set(error, SealbaseErrors::make(SealbaseErrorWrongPassword));
        SecureBytes secret = SecureBytes::fromString(password);
        closeDatabase();
        if (Error e = d->file.open(secret))
            return Error::set(error, e);
        d->file.setCachedPassword(std::move(secret));
    }
    // Outside the block above, so the delegate runs without this method's lock and may wait for
    // other threads that use the manager.
    if (SealbaseManagerDelegate* target = delegate())
        target->didOpenDatabase(this);
    return true;
}

// Relies on closeDatabase keeping the cached password, which is needed right after it. Unlike
// opening with a typed password, this does not notify the delegate.
bool SealbaseManager::openDatabaseWithCachedPassword(Error* error) {
    std::lock_guard lock(d->mutex);
    if (d->file.cachedPassword().isEmpty())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen, QStringLiteral("no cached password")));
    closeDatabase();
    if (Error e = d->file.open(d->file.cachedPassword()))
        return Error::set(error, e);
    return true;
}

bool SealbaseManager::reopenDatabase(Error* error) {
    return openDatabaseWithCachedPassword(error);
}

bool SealbaseManager::createKeyloftDatabaseWithPassword(const QString& password, Error* error) {
    // Carries the result out of the locked block, so that the delegate hears of success or failure
    // after the lock is released.
    Error failure;
    {
        std::lock_guard lock(d->mutex);
        closeDatabase();
        failure = d->file.create(password);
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

// Neither opens the database nor changes the cached password: the key is dropped on return. The
// lock covers just the reading of the path, so the slow key derivation does not hold up other
// threads.
bool SealbaseManager::checkPassword(const QString& password, Error* error) const {
    if (!passwordIsValid(password))
        return Error::set(error, SealbaseErrors::make(SealbaseErrorWrongPassword));
    SecureBytes key;
    if (Error e = SealbaseCopies::keyFor(databasePath(), SecureBytes::fromString(password), &key))
        return Error::set(error, e);
    return true;
}

// The file is closed first, which ends an open transaction; the lock kept for that transaction can
// then be released. Without that step other threads would wait forever.
void SealbaseManager::closeDatabase() {
    std::lock_guard lock(d->mutex);
    d->file.close();
    d->releaseTransactionHold();
}

// One lock spans both steps, so no other thread can reopen with the cached password between them.
void SealbaseManager::reallyCloseDatabase() {
    std::lock_guard lock(d->mutex);
    closeDatabase();
    d->file.clearCachedPassword();
}

SecureBytes SealbaseManager::cachedPassword() const {
    std::lock_guard lock(d->mutex);
    // A copy, so the caller's bytes stay valid when the cached password is later replaced or
    // cleared.
    return d->file.cachedPassword().clone();
}

void SealbaseManager::setCachedPassword(const QString& password) {
    std::lock_guard lock(d->mutex);
    d->file.setCachedPassword(SecureBytes::fromString(password));
}

void SealbaseManager::setRekeyProgressHandler(std::function<void(int, int)> handler) {
    std::lock_guard lock(d->mutex);
    d->file.setRekeyProgressHandler(std::move(handler));
}

bool SealbaseManager::rekeyDatabaseWithPassword(const QString& newPassword, Error* error) {
    Error failure;
    {
        std::lock_guard lock(d->mutex);
        // The lock is held for the whole rekey, so statements from other threads wait until it
        // ends.
        failure = d->file.rekey(newPassword);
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
    if (Error e = d->file.backupTo(path))
        return Error::set(error, e);
    return true;
}

// The backup's header is read before closing, so an unreadable file leaves the current database
// open. After that the database is closed and stays closed, even on success; the caller opens it
// again. The header is then passed to the version record, so that it knows this version came from
// a restore.
bool SealbaseManager::restoreDatabaseFromFileAtPath(const QString& path, Error* error) {
    std::lock_guard lock(d->mutex);
    SealbaseFileHeader header;
    if (Error e = SealbaseFileHeader::load(path, &header))
        return Error::set(error, e);
    closeDatabase();
    if (Error e = SealbaseCopies::replaceWithCopyOf(path, d->file.path()))
        return Error::set(error, e);
    d->file.versions().noteRestored(header);
    return true;
}

bool SealbaseManager::execute(const QString& sql, Error* error) {
    return execute(sql, {}, error);
}

bool SealbaseManager::execute(const QString& sql, const QVariantList& params, Error* error) {
    std::lock_guard lock(d->mutex);
    if (!d->file.connection())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
    // ATTACH is handled apart: its password has to become a key first, and the file may be new, in
    // which case the configured iteration count applies.
    if (auto attach = SealbaseAttachStatement::parse(sql, params)) {
        SecureBytes secret = SecureBytes::fromString(attach->password.toString());
        SecureBytes key;
        bool isNew = false;
        if (Error e = SealbaseCopies::keyForAttached(attach->path, secret, d->file.iterations(), &key, &isNew))
            return Error::set(error, e);
        return d->file.connection()->attach(attach->path, attach->schema, key, isNew, error);
    }
    return d->file.connection()->run(sql, params, nullptr, error);
}

// An empty result can mean no match or a failure; `error` tells them apart. Rows gathered before a
// failure are dropped, so a partial result is not mistaken for a whole one.
SqlRows SealbaseManager::rowsFor(const QString& sql, const QVariantList& params, Error* error) {
    std::lock_guard lock(d->mutex);
    SqlRows rows;
    if (!d->file.connection()) {
        Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
        return rows;
    }
    if (!d->file.connection()->run(sql, params, &rows, error))
        rows.clear();
    return rows;
}

bool SealbaseManager::forEachRow(const QString& sql, const QVariantList& params, const SqlRowHandler& handler,
                                 Error* error) {
    // Held until the last row is done, so a long read keeps other threads waiting.
    std::lock_guard lock(d->mutex);
    if (!d->file.connection())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
    return d->file.connection()->run(sql, params, handler, error);
}

QVariant SealbaseManager::scalar(const QString& sql, const QVariantList& params, Error* error) {
    std::lock_guard lock(d->mutex);
    QVariant first;
    if (!d->file.connection()) {
        Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
        return first;
    }
    // A value stored before the failure is discarded; the caller gets an invalid QVariant.
    if (!d->file.connection()->run(sql, params, nullptr, error, &first))
        return {};
    return first;
}

// Returns 0 while closed, as SQLite does when the connection has not inserted a row.
qint64 SealbaseManager::lastInsertRowId() const {
    std::lock_guard lock(d->mutex);
    return d->file.connection() ? sqlite3_last_insert_rowid(d->file.connection()->handle()) : 0;
}

int SealbaseManager::changes() const {
    std::lock_guard lock(d->mutex);
    return d->file.connection() ? sqlite3_changes(d->file.connection()->handle()) : 0;
}

// BEGIN IMMEDIATE takes SQLite's write lock now rather than at the first write. A second call on
// the same thread passes the recursive mutex, but SQLite refuses the nested BEGIN; the extra lock
// is then given back and the first transaction's lock remains. Commit or roll back on the thread
// that began.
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
    // SQLite may have ended the transaction itself after an error. There is then nothing to undo
    // and the call succeeds, but the lock below still has to be released.
    if (inTransaction()) {
        Error ignored;
        rolledBack = execute(QStringLiteral("ROLLBACK;"), &ignored);
    }
    d->releaseTransactionHold();
    return rolledBack;
}

bool SealbaseManager::inTransaction() const {
    std::lock_guard lock(d->mutex);
    return d->file.inTransaction();
}

void SealbaseManager::inQueue(const std::function<void(SealbaseManager*)>& block) {
    // Capturing by reference works because sync returns after the block has run.
    d->queue->sync([&] { block(this); });
}

void SealbaseManager::inQueueAsync(std::function<void(SealbaseManager*)> block) {
    // The block is moved into the task, since the caller may be gone when it runs. `this` stays
    // valid because the destructor finishes the queue first.
    d->queue->async([this, block = std::move(block)] { block(this); });
}

bool SealbaseManager::isOnQueue() const {
    return d->queue->isCurrent();
}

// Returns -1 when closed or when the query fails, which keeps 0 free for a database whose version
// was never set.
int SealbaseManager::schemaVersion() const {
    std::lock_guard lock(d->mutex);
    if (!d->file.connection())
        return -1;
    SqlRows rows;
    if (!d->file.connection()->run(QStringLiteral("PRAGMA user_version;"), {}, &rows, nullptr) || rows.isEmpty())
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

// The lock covers fetching the pointer, not its use. The handle becomes invalid when the
// connection closes, so it should not be stored.
sqlite3* SealbaseManager::handle() const {
    std::lock_guard lock(d->mutex);
    return d->file.connection() ? d->file.connection()->handle() : nullptr;
}

void SealbaseManager::setVersionRecord(UserDefaults* record) {
    std::lock_guard lock(d->mutex);
    d->file.versions().setRecord(record);
}

void SealbaseManager::setBackupFolder(const QString& folder) {
    std::lock_guard lock(d->mutex);
    d->file.setBackupFolder(folder);
}

bool SealbaseManager::isOlderThanLastOpened() const {
    std::lock_guard lock(d->mutex);
    return d->file.versions().isOlderThanLastOpened();
}

// Returns 0 while closed, which is also the counter a new header starts with.
quint64 SealbaseManager::commitCounter() const {
    std::lock_guard lock(d->mutex);
    return d->file.connection() ? SealbaseVfs::versionOf(d->file.connection()->handle()).commitCounter : 0;
}
