#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseManagerDelegate.h"
#include "platform/sealbase/SqlCursor.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

struct sqlite3;
class UserDefaults;

// One result row: column names in select order and their values.
using SqlRow = QVariantMap;
using SqlRows = QList<SqlRow>;

// The encrypted SQLite database. Every statement takes bound ? parameters; the manager
// runs blocks on its own serial queue (inQueue / inQueueAsync).
class SealbaseManager : public QObject {
    Q_OBJECT
public:
    // A manager for the file at `path` (may not exist yet). It opens any existing file with
    // that file's own key-derivation settings and creates new files with its own.
    explicit SealbaseManager(const QString& path = QString(), QObject* parent = nullptr);
    ~SealbaseManager() override;

    // The process-wide manager the document points at its database file.
    static SealbaseManager* sharedManager();

    // "Not blank": setup and unlock share this rule.
    static bool passwordIsValid(const QString& password);

    static constexpr int DefaultKdfIterations = 256000;

    // Settings for files this manager creates (existing files carry their own).
    void setKdfIterations(int iterations);
    int kdfIterations() const;
    void setUseHMACPageProtection(bool on); // only YES is supported; NO is ignored with a warning
    bool useHMACPageProtection() const { return true; }

    // Location.
    QUrl databaseUrl() const;
    void setDatabaseUrl(const QUrl& url);
    QString databasePath() const;
    void setDatabasePath(const QString& path);
    QString pathToDatabase() const { return databasePath(); }
    bool databaseExists() const;

    void setDelegate(SealbaseManagerDelegate* delegate);
    SealbaseManagerDelegate* delegate() const;

    // Open and create.
    bool isOpen() const; // "the database is unlocked"
    bool isDatabaseUnlocked() const { return isOpen(); }
    // Opens with `password`; on success calls the delegate's didOpenDatabase on this thread.
    // A wrong password answers false (SealbaseErrorWrongPassword) and leaves the file untouched.
    bool openKeyloftDatabaseWithPassword(const QString& password, Error* error = nullptr);
    // These two reconnect without the delegate's open handling.
    bool openDatabaseWithCachedPassword(Error* error = nullptr);
    bool reopenDatabase(Error* error = nullptr); // close and open again with the cached password
    // Creates the file (it must not exist) and leaves it open; calls didCreateDatabase during
    // the call. A failure is also reported through didEncounterDatabaseError.
    bool createKeyloftDatabaseWithPassword(const QString& password, Error* error = nullptr);
    // Checks a password against the file without touching the open connection.
    bool checkPassword(const QString& password, Error* error = nullptr) const;

    void closeDatabase();       // closes the connection; keeps the cached password
    void reallyCloseDatabase(); // closes and wipes keys and the cached password

    // A copy of the master password in wiped memory; empty while locked.
    SecureBytes cachedPassword() const;
    void setCachedPassword(const QString& password); // empty clears and wipes

    // Writes the database under the new password to a new file, syncs it and renames it over
    // the old one; the database stays open under the new key. A failure is also reported
    // through didEncounterRekeyError.
    bool rekeyDatabaseWithPassword(const QString& newPassword, Error* error = nullptr);
    // Called on the rekeying thread after each batch of copied pages.
    void setRekeyProgressHandler(std::function<void(int copiedPages, int totalPages)> handler);

    // Statements. Several statements in one text take the parameters in order. The keyed
    // attach forms "ATTACH DATABASE ? AS ? KEY ?" and "ATTACH DATABASE ? AS name KEY ?"
    // attach another sealed file with its own settings; a missing file is created.
    bool execute(const QString& sql, Error* error = nullptr);
    bool execute(const QString& sql, const QVariantList& params, Error* error = nullptr);
    SqlRows rowsFor(const QString& sql, const QVariantList& params = {}, Error* error = nullptr);
    // The rows of rowsFor, in the same order, handed to `handler` one by one as they are
    // read, without a map per row. The handler runs under the manager's lock. On failure
    // the answer is false and rows already handed over are not taken back.
    bool forEachRow(const QString& sql, const QVariantList& params, const SqlRowHandler& handler,
                    Error* error = nullptr);
    // First column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {}, Error* error = nullptr);
    QVariant getScalar(const QString& sql, const QVariantList& params = {}, Error* error = nullptr) {
        return scalar(sql, params, error);
    }
    qint64 lastInsertRowId() const;
    int changes() const;

    // Statements may come from any thread; each runs whole under the manager's lock. A
    // transaction belongs to the thread that began it: until it is committed or rolled back
    // (or the database closed) on that thread, statements of other threads wait, so that
    // their writes never join it and are never undone by its rollback.
    bool beginTransaction(Error* error = nullptr);
    bool commitTransaction(Error* error = nullptr);
    bool rollbackTransaction(); // harmless without an open transaction
    bool inTransaction() const;

    // Serial queue. inQueue waits and is re-entrant; inQueueAsync returns at once.
    void inQueue(const std::function<void(SealbaseManager*)>& block);
    void inQueueAsync(std::function<void(SealbaseManager*)> block);
    bool isOnQueue() const;

    // Information.
    int schemaVersion() const; // PRAGMA user_version; -1 when closed
    bool setSchemaVersion(int version, Error* error = nullptr);
    qint64 databaseSize() const;    // bytes of the file
    QString cipherVersion() const;  // our file format version
    QString cipherProvider() const; // "OpenSSL" and its version

    // Writes a consistent copy of the open database to a new file at `path` (which must not
    // exist), sealed under the same master password; refused while a transaction is open.
    bool backupDatabaseToPath(const QString& path, Error* error = nullptr);
    // Replaces this database by a copy of the encrypted file at `path` (a backup; it keeps
    // its own password and settings). A file that is not a database is refused and changes
    // nothing; otherwise the database is closed, replaced, and stays closed.
    bool restoreDatabaseFromFileAtPath(const QString& path, Error* error = nullptr);

    // Versions. Every commit raises the file's commit counter. A whole older copy of the
    // file cannot be told from the real one by the file alone, so the newest counter seen
    // of each database is kept in `record` (the user's configuration) and an open that finds
    // a lower one says so; a revert from a backup (restoreDatabaseFromFileAtPath) records
    // the restored version instead.
    void setVersionRecord(UserDefaults* record);
    // True after an open that found the database older than the one last opened here.
    bool isOlderThanLastOpened() const;
    quint64 commitCounter() const; // of the open file; 0 when closed or of format 1

    // Left-over copies of a killed backup (*.partial) are removed from this folder at the
    // next open, as those of a killed rekey or upgrade are from the database's own folder.
    void setBackupFolder(const QString& folder);

    // The raw connection, for the sync engine's session extension. Null when closed.
    sqlite3* handle() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
