#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVChangeset.h"
#include "platform/corekeyloft/MVSyncExchange.h"
#include "platform/corekeyloft/MVSyncFolderFiles.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class MVSessionManager;
class MVSyncManagerDelegate;
class SealbaseManager;

// The step engine of the file transports: a numbered sequence of steps that takes the
// service's lock, reads its metadata file, fetches and applies the changesets of other
// devices, stores this device's queued changesets and the new metadata file, and releases
// the lock. A transport supplies the file work of the steps (the `step...` members); the
// engine's own steps (MVSyncExchange) decide what to fetch and send, apply and end the run.
// MVSyncRunSetup prepares a run before its first step.
//
// Steps: 1 check directory, 2 create directory, 3 (nothing), 4 check lock, 5 create lock,
// 6 check for metadata, 7 legacy database, 8 (engine: legacy database), 9 first upload of
// changesets, 10 first upload of metadata, 11 remove legacy database (end of a first sync),
// 13 metadata download, 14 (engine: choose files), 15 file download, 16 (engine: apply),
// 17 (engine: prepare upload), 18 upload of changesets, 19 upload of metadata,
// 20 (engine: end of the run).
//
// Operations: 1 sync, 2 overwrite, 3 restore, 4 merge. Runs synchronously on the calling
// thread (the sync controller calls startOperation on a worker thread); cancelSync may come
// from any thread and stops the run at the next step.
class MVSessionSyncManager {
public:
    using RemoteFile = MVSyncRemoteFile;
    struct SyncTimespan {
        bool pulledChanges = false;
        bool pushedChanges = false;
    };

    MVSessionSyncManager();
    virtual ~MVSessionSyncManager();

    virtual int serviceType() const = 0;
    QString serviceName() const { return m_serviceName; }
    static QString nameForOperation(int operation);

    void setDelegate(MVSyncManagerDelegate* delegate) { m_delegate = delegate; }
    MVSyncManagerDelegate* delegate() const { return m_delegate; }
    // The database the run works on; its session manager holds key, queue and remotes.
    void setDbManager(SealbaseManager* manager) { m_db = manager; }
    SealbaseManager* dbManager() const { return m_db; }
    void setSessionManager(std::shared_ptr<MVSessionManager> manager) { m_sessionManager = std::move(manager); }
    std::shared_ptr<MVSessionManager> sessionManager() const;
    void setSelectedOperation(int operation) { m_operation = operation; }
    int selectedOperation() const { return m_operation; }
    void setConflictAuthority(int authority) { m_authority = authority; }
    int conflictAuthority() const { return m_authority; }
    QString accountName() const { return m_accountName; }
    void setAccountName(const QString& name) { m_accountName = name; }

    virtual void startOperation();
    void cancelSync();
    // Whether a run is under way (on whichever thread called startOperation).
    bool isRunning() const { return m_running.load(); }
    // Waits until a run under way on another thread has returned, the transport's own end of
    // the run included; at once when none is. Never called from the run's own thread.
    void waitForRunToEnd();
    // Whether the run under way holds the service's sync lock (it took it and has not let go of
    // it yet); may be read from any thread.
    bool holdsLock() const { return m_holdsLock.load(); }
    bool pulledChanges() const { return m_timespan.pulledChanges; }
    bool pushedChanges() const { return m_timespan.pushedChanges; }
    bool bailingWithError() const { return m_bailing; }
    bool setupRemoteForNewSyncSystem() const { return m_setupRemote; }
    // The error the last run ended with (none after success).
    Error lastError() const { return m_lastError; }

    // File names inside the service's folder.
    static const QString MetadataFileName; // keyloftMetadataFileName
    static const QString SyncLockFileName;
    static const QString LegacyDbName;
    static QString changesetFileName(qint64 sequence);

    // Told after each changeset applied (done, total), inside the apply's transaction.
    void setApplyProgress(std::function<void(int, int)> progress) { m_applyProgress = std::move(progress); }

    // Error domain of the transports' bails.
    static const QString ErrorDomain;

protected:
    void performStep(int step);
    int nextStep() const { return m_step + 1; }

    virtual void stepCheckDirectory() = 0;
    virtual void stepCreateDirectory() = 0;
    virtual void stepCheckLock() = 0;
    virtual void stepCreateLock() = 0;
    virtual void stepCheckForMeta() = 0;
    virtual void stepDownloadLegacyDb() = 0;
    virtual void stepUploadFirstChanges() = 0;
    virtual void stepUploadFirstMeta() = 0;
    virtual void stepDeleteLegacyDb() = 0;
    virtual void stepDownloadMeta() = 0;
    virtual void stepDownloadFiles() = 0;
    virtual void stepUploadChanges() = 0;
    virtual void stepUploadMeta() = 0;

    virtual void bailWithError(const Error& error);
    virtual void bailWithErrorCode(int code, const QString& description, const QString& reason);
    virtual void warnWithError(const Error& error);
    virtual void warnWithErrorCode(int code, const QString& description, const QString& reason);
    virtual void cancelOperation();
    virtual void cancelCurrentTask();
    // Called before an overwrite starts; `completion` (may be empty) gets whether to go on.
    virtual void preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion);
    // The end of a regular run: the transport removes its lock, then calls cleanupDeleteChangesetQ.
    virtual void cleanupDeleteLock();
    void cleanupDeleteChangesetQ();
    // Whether this run took the service's lock (a failed run removes only its own lock).
    void setHoldsLock(bool holds) { m_holdsLock = holds; }
    virtual void releaseLockAfterFailure() {}
    // The transport's own start and end of a run, on the run's thread and inside the run (no
    // other run starts between them): what it sets up for the run, and lets go of again.
    virtual void prepareRun() {}
    virtual void finishRun() {}

    void log(const QString& text) const;
    void reportStatus(const QString& text);

    // What the transport's steps use.
    QString temporaryDocumentsURL() const { return m_files.scratch(); }
    QString changesetOutputURL() const { return m_files.changesetOutputURL(); }
    QString metadataOutputURL() const { return m_files.metadataOutputURL(); }
    QString metadataDownloadURL() const { return m_files.metadataDownloadURL(); }
    QString legacyDbLocalURL() const { return m_files.legacyDbLocalURL(); }
    int numberOfChangesetsInOutputQ() const { return int(m_files.outgoing().size()); }
    // Opens the fetched metadata file with the sync key. False: another key, or damaged.
    bool attachKeyloftMetaDb() { return m_files.openMetadata(); }
    qint64 getMaxRemoteCSNFromMetaDb() const { return m_files.maxSequence(); }
    QList<RemoteFile> filesToDownload() const { return m_files.filesToDownload(); }
    void setFilesDownloaded(const QList<RemoteFile>& files) { m_files.setFilesDownloaded(files); }
    QString remoteFilename() const { return m_files.remoteFilename(); }
    void setRemoteFilename(const QString& name) { m_files.setRemoteFilename(name); }
    qint64 maxCSNFromMeta() const { return m_files.maxSequence(); }
    SyncTimespan& syncTimespan() { return m_timespan; }
    // Set while a cancel is asked for; transfers watch it.
    const std::atomic<bool>* cancelFlag() const { return &m_cancel; }
    void resetFileLists();
    void endRun(const Error& error);
    // The end of step 13 for every transport, once the metadata file is fetched: opens it with
    // the sync key (code 13 when it does not open), names this run's changeset file, and goes
    // on with step 14.
    void openFetchedMetadata();
    // Step 15's loop for every transport: fetches each chosen file with `fetch` into the run's
    // scratch copy (`target`), reports "Downloading Files (n/m)" and keeps what came;
    // false with the fetch's error.
    bool
    fetchFilesToDownload(const std::function<bool(const RemoteFile& file, const QString& target, Error* error)>& fetch,
                         Error* error);
    // Step 18's question for every transport: whether this run sends its queued changesets
    // (a restore sends nothing); logs the queue and marks the push.
    bool beginUploadOfChanges();

    QString m_serviceName;

private:
    void run();
    void applyFiles();
    // Whether the run goes on after an own step that answered `error` (else it bails with it).
    bool goOn(const Error& error);
    bool cancelled() const { return m_cancel.load(); }

    MVSyncManagerDelegate* m_delegate = nullptr;
    SealbaseManager* m_db = nullptr;
    std::shared_ptr<MVSessionManager> m_sessionManager;
    int m_operation = 1;
    int m_authority = 0;
    QString m_accountName;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    std::mutex m_runMutex;
    std::condition_variable m_runEnded;
    bool m_bailing = false;
    bool m_setupRemote = false;
    std::atomic<bool> m_holdsLock{false};
    bool m_done = false;
    int m_step = 0;
    int m_pendingStep = 0;
    Error m_lastError;
    SyncTimespan m_timespan;
    MVSyncFolderFiles m_files;
    MVSyncExchange m_exchange{*this, m_files};
    std::function<void(int, int)> m_applyProgress;
};
