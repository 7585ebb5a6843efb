#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/sealbase/SealbaseConnection.h"
#include "platform/sealbase/SealbaseVersionRecord.h"
#include "platform/sealbase/SealbaseVfs.h"

#include <QString>

#include <functional>
#include <memory>

class SealbaseFileHeader;

// The file behind a SealbaseManager and the work that writes it whole: where it is, the
// settings of the files it creates, the connection open on it with the file's derived key,
// the cached master password and the version record; it opens the file (upgrading a format 1
// file), creates it, rekeys it and writes its backups. Not locked: the manager calls it under
// its own lock, and makes the delegate calls itself.
class SealbaseDatabaseFile {
public:
    explicit SealbaseDatabaseFile(int kdfIterations) : m_iterations(kdfIterations) {}

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // Key derivation of the files this creates (existing files carry their own).
    int iterations() const { return m_iterations; }
    void setIterations(int iterations) { m_iterations = iterations; }
    // Where backups go: their left-overs are swept at open.
    void setBackupFolder(const QString& folder) { m_backupFolder = folder; }
    // Called on the rekeying thread after each batch of copied pages.
    void setRekeyProgressHandler(std::function<void(int, int)> handler) { m_rekeyProgress = std::move(handler); }
    SealbaseVersionRecord& versions() { return m_versions; }
    const SealbaseVersionRecord& versions() const { return m_versions; }

    // The open connection; null while closed.
    SealbaseConnection* connection() const { return m_connection.get(); }
    // The master password while unlocked; empty when none is cached.
    const SecureBytes& cachedPassword() const { return m_cachedPassword; }
    void setCachedPassword(SecureBytes password) { m_cachedPassword = std::move(password); }
    void clearCachedPassword() { m_cachedPassword.clear(); }

    // Opens the database file under `password`: the file's own settings, a format 1 file
    // upgraded to the current format, the version compared with the one last seen here.
    Error open(const SecureBytes& password);
    // Creates the file (it must not exist) and leaves it open, with `password` cached.
    Error create(const QString& password);
    // Writes the open database under `newPassword` to a new file and renames it over the old
    // one; it stays open under the new key, with `newPassword` cached.
    Error rekey(const QString& newPassword);
    // Writes a consistent copy of the open database to a new file at `target`, sealed under
    // the cached password.
    Error backupTo(const QString& target);
    // Remembers the open version and closes the connection; the cached password stays.
    void close();
    bool inTransaction() const;

private:
    // A sealed copy of the open database (see SealbaseCopies::copyInto), with this file's
    // settings unless given.
    Error copyInto(const QString& file, const SecureBytes& password, SecureBytes* keyOut, bool reportProgress,
                   const SealbaseVfs::Version* lineage = nullptr, int kdfIterations = 0);
    // Rewrites a format 1 database in the current format (a sealed copy renamed over it).
    // When that fails the database stays open as it is, and the next open tries again.
    void upgrade(const SecureBytes& password, const SealbaseFileHeader& old);

    QString m_path;
    int m_iterations;
    QString m_backupFolder;
    std::function<void(int, int)> m_rekeyProgress;
    SealbaseVersionRecord m_versions;
    std::unique_ptr<SealbaseConnection> m_connection;
    SecureBytes m_key;            // the open file's derived key
    SecureBytes m_cachedPassword; // the master password while unlocked
};
