/*
 * Carries out the steps of a sync run as file operations in the chosen folder. A run checks for
 * the shards folder and a lock, places its own lock, and then either uploads a first set of
 * changes and metadata or copies the existing metadata and changesets for the base class to work
 * on. Steps hand on through `performStep`, or end the run through a bail method. The lock guards
 * what is written in between, so it goes last, in `cleanupDeleteLock`.
 */
#include "platform/corekeyloft/MVLocalFolderSyncManager.h"

#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

// `stepCheckLock` goes by the lock file's existence and age and does not read this text.
const QByteArray MVLocalFolderSyncManager::LockText = QByteArrayLiteral("Xdgni454");

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MVLocalFolderSyncManager", text);
}

// Kept untranslated and passed through `tr` on use, because translators are not yet installed when
// statics are initialized.
const char* kLockInUse = "Another Keyloft client is accessing your Local Folder data.  Please finish the operation "
                         "with them and retry";
} // namespace

MVLocalFolderSyncManager::MVLocalFolderSyncManager() : m_fm(&MVSyncFileSystem::defaultManager()) {
    m_serviceName = tr("Local Folder");
}

// The paths are built from `m_folder` on each call. Changing the folder during a run would make
// the run look for its lock in the new place and leave the real one behind.
QString MVLocalFolderSyncManager::morvaneFolderURL() const {
    return m_folder + u'/' + MVMorvaneDirectoryName;
}
QString MVLocalFolderSyncManager::shardsFolderURL() const {
    return morvaneFolderURL() + u'/' + MVShardsDirectoryName;
}
QString MVLocalFolderSyncManager::localFolderMetadataURL() const {
    return shardsFolderURL() + u'/' + MetadataFileName;
}
QString MVLocalFolderSyncManager::syncLockURL() const {
    return shardsFolderURL() + u'/' + SyncLockFileName;
}

void MVLocalFolderSyncManager::startOperation() {
    // The account name is the last path element: /data/Sync gives "Sync", while a path with a
    // trailing slash gives an empty name.
    setAccountName(QFileInfo(m_folder).fileName());
    resetFileLists();
    MVSessionSyncManager::startOperation();
}

// A folder has no security scope on this system: the overrides below only pass on.
void MVLocalFolderSyncManager::bailWithError(const Error& error) {
    MVSessionSyncManager::bailWithError(error);
}
void MVLocalFolderSyncManager::bailWithErrorCode(int code, const QString& description, const QString& reason) {
    MVSessionSyncManager::bailWithErrorCode(code, description, reason);
}
void MVLocalFolderSyncManager::warnWithError(const Error& error) {
    MVSessionSyncManager::warnWithError(error);
}
void MVLocalFolderSyncManager::warnWithErrorCode(int code, const QString& description, const QString& reason) {
    MVSessionSyncManager::warnWithErrorCode(code, description, reason);
}

void MVLocalFolderSyncManager::cancelOperation() {
    MVSessionSyncManager::cancelOperation();
}

void MVLocalFolderSyncManager::cancelCurrentTask() {
    // Read before the base call, so the answer does not depend on what that call does to the flag.
    // Without a lock of our own, the file may be another client's and must stay.
    const bool own = holdsLock();
    MVSessionSyncManager::cancelCurrentTask();
    if (own)
        deleteSyncLockWithCompletion({});
}

// Deletes the file without asking `holdsLock`, so it may only be called when this run made the
// lock.
void MVLocalFolderSyncManager::releaseLockAfterFailure() {
    deleteSyncLockWithCompletion({});
}

// Works synchronously: `completion` has run by the time this returns, so callers may capture
// locals by reference. A failure is logged and passed on, but does not end the run here.
void MVLocalFolderSyncManager::deleteSyncLockWithCompletion(std::function<void(bool)> completion) {
    Error error;
    const bool ok = fm()->removeItem(syncLockURL(), &error);
    if (!ok)
        log(QStringLiteral("there was an error deleting the sync lock = %1").arg(error.toString()));
    if (completion)
        completion(ok);
}

void MVLocalFolderSyncManager::preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) {
    // The base class gets an empty completion so that the caller's is called once, after the
    // folder work below.
    MVSessionSyncManager::preprocessOverwriteOperationWithCompletion({});
    // Removes the shards folder with all it holds: metadata, changesets and any lock. A folder
    // that does not exist counts as success.
    if (fm()->isDirectory(shardsFolderURL())) {
        Error error;
        if (!fm()->removeItem(shardsFolderURL(), &error)) {
            bailWithError(error);
            if (completion)
                completion(false);
            return;
        }
    }
    if (completion)
        completion(true);
}

void MVLocalFolderSyncManager::stepCheckDirectory() {
    log(QStringLiteral("stepCheckDirectory"));
    // With the folder in place there is nothing to create. The step number belongs to the base
    // class's sequence and must change along with it.
    if (fm()->isDirectory(shardsFolderURL()))
        performStep(4);
    else
        performStep(nextStep());
}

void MVLocalFolderSyncManager::stepCreateDirectory() {
    log(QStringLiteral("stepCreateDirectory"));
    Error error;
    if (fm()->createDirectory(shardsFolderURL(), &error))
        performStep(nextStep());
    else
        bailWithError(error);
}

// A lock that is found ends the run in either case. A stale one is deleted, but the user has to
// start the sync again, which leaves time to make sure that no other client is still at work.
void MVLocalFolderSyncManager::stepCheckLock() {
    log(QStringLiteral("stepCheckLock"));
    const QString lock = syncLockURL();
    if (!fm()->fileExists(lock)) {
        performStep(nextStep());
        return;
    }
    const QDateTime modified = fm()->modificationDate(lock);
    // A lock whose date can't be read counts as 0 seconds old, and one dated in the future gets a
    // negative age; both are treated as in use. At 120 seconds exactly the lock still holds, at
    // 121 it is stale.
    const double age = modified.isValid() ? double(modified.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0 : 0.0;
    if (age > LockStaleSeconds) {
        bool deleted = false;
        deleteSyncLockWithCompletion([&](bool ok) { deleted = ok; });
        if (deleted)
            bailWithErrorCode(24, tr("Sync lock found that's older than two minutes"),
                              tr("Found a sync lock that's older than two minutes.  We deleted this sync lock, please "
                                 "re-try sync as long as another Keyloft client isn't currently syncing"));
        else
            bailWithErrorCode(24, tr("Sync lock in use"), tr(kLockInUse));
        return;
    }
    bailWithErrorCode(24, tr("Sync lock in use"), tr(kLockInUse));
}

void MVLocalFolderSyncManager::stepCreateLock() {
    log(QStringLiteral("stepCreateLock"));
    // The text is written to a temporary file, and the link then puts it under the lock's name.
    // Another client may act between `stepCheckLock` and this step, so it is the result of the
    // link that decides whether the run goes on.
    const QString staged = temporaryDocumentsURL() + u'/' + SyncLockFileName;
    fm()->writeFile(staged, LockText, nullptr); // a failure shows in the link below
    Error error;
    if (!fm()->linkItem(staged, syncLockURL(), &error)) {
        bailWithErrorCode(19, tr("Unable to upload Sync Lock File"),
                          tr("Failed to create sync lock file %1").arg(syncLockURL()));
        return;
    }
    // Set only after the link succeeded. `cancelCurrentTask` relies on this to leave another
    // client's lock alone.
    setHoldsLock(true);
    performStep(nextStep());
}

void MVLocalFolderSyncManager::stepCheckForMeta() {
    log(QStringLiteral("stepCheckForMeta"));
    const QString meta = localFolderMetadataURL();
    // This recovery has to come before the test below. A folder holding only the .temp copy would
    // otherwise pass for a new one and take the path of a first upload.
    const QString old = meta + QStringLiteral(".temp");
    // A replace cut short between its moves leaves only the old copy: it is the metadata.
    if (!fm()->fileExists(meta) && fm()->fileExists(old))
        fm()->moveItem(old, meta, nullptr);
    // Existing metadata skips the first-upload steps; the number is tied to the base class's
    // sequence, like the 4 in `stepCheckDirectory`.
    if (fm()->fileExists(meta))
        performStep(13);
    else
        performStep(nextStep());
}

void MVLocalFolderSyncManager::stepDownloadLegacyDb() {
    const QString legacy = morvaneFolderURL() + u'/' + LegacyDbName;
    if (!fm()->fileExists(legacy)) {
        performStep(9);
        return;
    }
    Error error;
    // A copy left by an earlier run is removed so that the target name is free.
    if (fm()->fileExists(legacyDbLocalURL()))
        fm()->removeItem(legacyDbLocalURL(), nullptr);
    if (fm()->copyItem(legacy, legacyDbLocalURL(), &error))
        performStep(nextStep());
    else
        bailWithError(error);
}

// Without waiting changesets there is no file to store, and the run moves on.
void MVLocalFolderSyncManager::stepUploadFirstChanges() {
    if (numberOfChangesetsInOutputQ() > 0)
        uploadChanges();
    else
        performStep(nextStep());
}

void MVLocalFolderSyncManager::stepUploadFirstMeta() {
    uploadMetaDb();
}

void MVLocalFolderSyncManager::stepDeleteLegacyDb() {
    log(QStringLiteral("stepRemoveOldDbFile"));
    const QString legacy = morvaneFolderURL() + u'/' + LegacyDbName;
    // A failed delete is ignored. The metadata is found by the next run, which then jumps past the
    // legacy steps, so a leftover file does no harm to it.
    if (fm()->fileExists(legacy))
        fm()->removeItem(legacy, nullptr);
    cleanupDeleteLock();
}

void MVLocalFolderSyncManager::stepDownloadMeta() {
    log(QStringLiteral("stepDownloadMeta"));
    Error error;
    if (fm()->fileExists(metadataDownloadURL()))
        fm()->removeItem(metadataDownloadURL(), nullptr);
    if (!fm()->copyItem(localFolderMetadataURL(), metadataDownloadURL(), &error)) {
        bailWithErrorCode(18, tr("Unable to download sync data"), error.failureReason());
        return;
    }
    // There is no `performStep` here: the base class takes over with the fetched copy.
    openFetchedMetadata();
}

void MVLocalFolderSyncManager::stepDownloadFiles() {
    Error error;
    // The base class picks the files and their local targets; the callback only copies one file
    // and reports its failure through `failure`.
    const bool fetched = fetchFilesToDownload(
        [this](const RemoteFile& file, const QString& target, Error* failure) {
            if (fm()->fileExists(target))
                fm()->removeItem(target, nullptr);
            return fm()->copyItem(shardsFolderURL() + u'/' + file.name, target, failure);
        },
        &error);
    if (fetched)
        performStep(nextStep());
    else
        bailWithErrorCode(18, tr("Download failed"), error.failureReason());
}

void MVLocalFolderSyncManager::stepUploadChanges() {
    if (beginUploadOfChanges())
        uploadChanges();
    else
        performStep(nextStep());
}

void MVLocalFolderSyncManager::stepUploadMeta() {
    uploadMetaDb();
}

// A new name needs only a copy, while an existing file is replaced with a way back. The test and
// the copy are separate operations, so this relies on the lock to keep other clients out.
bool MVLocalFolderSyncManager::store(const QString& destination, const QString& source, Error* error) {
    return fm()->fileExists(destination) ? replaceFileAtURL(destination, source, error)
                                         : fm()->copyItem(source, destination, error);
}

void MVLocalFolderSyncManager::uploadChanges() {
    Error error;
    if (!store(shardsFolderURL() + u'/' + remoteFilename(), changesetOutputURL(), &error)) {
        bailWithErrorCode(19, error.localizedDescription(), tr("Error uploading changes to Local Folder"));
        return;
    }
    performStep(nextStep());
}

void MVLocalFolderSyncManager::uploadMetaDb() {
    Error error;
    if (!store(localFolderMetadataURL(), metadataOutputURL(), &error)) {
        bailWithErrorCode(19, error.localizedDescription(), tr("Error uploading metadata file to Local Folder"));
        return;
    }
    performStep(nextStep());
}

// Keeps the old content until the new is in place. For keyloft-metadata.db, the old file moves to
// keyloft-metadata.db.temp, the new one is copied in, and then the .temp copy is deleted. If the
// process stops right after the move, `stepCheckForMeta` finds the .temp copy and moves it back.
bool MVLocalFolderSyncManager::replaceFileAtURL(const QString& destination, const QString& source, Error* error) {
    const QString temp = destination + QStringLiteral(".temp");
    // A .temp file from an earlier replace would block the move below. It can go, because the
    // destination itself exists when `store` calls this.
    if (fm()->fileExists(temp) && !fm()->removeItem(temp, error))
        return false;
    if (!fm()->moveItem(destination, temp, error))
        return false;
    Error failure;
    if (fm()->copyItem(source, destination, &failure) && fm()->removeItem(temp, &failure))
        return true;
    // Undoes the replace: a partly copied destination is removed to free the name for the old
    // file. Errors of the undo are dropped, so the caller sees the one that started it.
    if (fm()->fileExists(destination))
        fm()->removeItem(destination, nullptr);
    fm()->moveItem(temp, destination, nullptr);
    return Error::set(error, failure);
}

void MVLocalFolderSyncManager::cleanupDeleteLock() {
    log(QStringLiteral("cleaning up deleting lock"));
    MVSessionSyncManager::cleanupDeleteLock();
    // Cleared before the delete, so that a later cancel can't remove a lock that another client
    // has placed since.
    setHoldsLock(false);
    // The result is ignored: the changeset cleanup runs even if the lock file could not be
    // deleted.
    deleteSyncLockWithCompletion([this](bool) { cleanupDeleteChangesetQ(); });
}
