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
// file), creates it, rekeys it and writes its backups. Not locked: the manager reads and sets
// its fields and calls it under its own lock, and makes the delegate calls itself.
class SealbaseDatabaseFile {
public:
    explicit SealbaseDatabaseFile(int kdfIterations) : iterations(kdfIterations) {}

    QString path;
    int iterations;
    QString backupFolder;
    std::function<void(int, int)> rekeyProgress; // called on the rekeying thread
    SealbaseVersionRecord versions;
    std::unique_ptr<SealbaseConnection> connection; // null while closed
    SecureBytes cachedPassword;                     // the master password while unlocked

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

    SecureBytes m_key; // the open file's derived key
};
