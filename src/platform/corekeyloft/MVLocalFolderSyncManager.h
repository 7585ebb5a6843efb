#pragma once

#include "platform/corekeyloft/MVSessionSyncManager.h"

#include <atomic>

class MVSyncFileSystem;

// Folder layout (the names of the two folders are MVMorvaneDirectoryName and
// MVShardsDirectoryName):
//   <chosen folder>/Keyloft/                               the top folder
//   <chosen folder>/Keyloft/keyloft-sync.db                a legacy sync database (not read)
//   <chosen folder>/Keyloft/shards/keyloft-metadata.db     the sealed metadata file
//   <chosen folder>/Keyloft/shards/keyloft-sync.lock       the lock ("Xdgni454")
//   <chosen folder>/Keyloft/shards/keyloft-changesets-N.db one sealed file per upload
//   <chosen folder>/Keyloft/shards/<name>.temp             the old copy while a file is replaced
inline const QString MVMorvaneDirectoryName = QStringLiteral("Keyloft");
inline const QString MVShardsDirectoryName = QStringLiteral("shards");

// The transport of sync service type 4: a folder the user chose (for example one that a
// file-sharing tool replicates to other computers).
class MVLocalFolderSyncManager : public MVSessionSyncManager {
public:
    MVLocalFolderSyncManager();

    int serviceType() const override { return 4; }
    QString localFolderURL() const { return m_folder; }
    void setLocalFolderURL(const QString& folder) { m_folder = folder; }
    bool leaveLockfileInPlace() const { return false; }
    // The file work of the runs; tests hand in one that fails.
    void setFileManager(MVSyncFileSystem* fm) { m_fm = fm; }
    MVSyncFileSystem* fm() const { return m_fm.load(); }

    void startOperation() override;
    void deleteSyncLockWithCompletion(std::function<void(bool)> completion);

    static constexpr double LockStaleSeconds = 120.0;
    static const QByteArray LockText;

protected:
    void bailWithError(const Error& error) override;
    void bailWithErrorCode(int code, const QString& description, const QString& reason) override;
    void warnWithError(const Error& error) override;
    void warnWithErrorCode(int code, const QString& description, const QString& reason) override;
    void cancelOperation() override;
    void cancelCurrentTask() override;
    void preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) override;
    void cleanupDeleteLock() override;
    void releaseLockAfterFailure() override;

    void stepCheckDirectory() override;
    void stepCreateDirectory() override;
    void stepCheckLock() override;
    void stepCreateLock() override;
    void stepCheckForMeta() override;
    void stepDownloadLegacyDb() override;
    void stepUploadFirstChanges() override;
    void stepUploadFirstMeta() override;
    void stepDeleteLegacyDb() override;
    void stepDownloadMeta() override;
    void stepDownloadFiles() override;
    void stepUploadChanges() override;
    void stepUploadMeta() override;

private:
    QString morvaneFolderURL() const;
    QString shardsFolderURL() const;
    QString localFolderMetadataURL() const;
    QString syncLockURL() const;
    void uploadChanges();
    void uploadMetaDb();
    bool replaceFileAtURL(const QString& destination, const QString& source, Error* error);
    bool store(const QString& destination, const QString& source, Error* error);

    QString m_folder;
    std::atomic<MVSyncFileSystem*> m_fm;
};
