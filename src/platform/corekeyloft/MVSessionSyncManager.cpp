#include "platform/corekeyloft/MVSessionSyncManager.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/MVChangesetApplier.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSyncLocalChanges.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

const QString MVSessionSyncManager::MetadataFileName = QStringLiteral("keyloft-metadata.db");
const QString MVSessionSyncManager::SyncLockFileName = QStringLiteral("keyloft-sync.lock");
const QString MVSessionSyncManager::LegacyDbName = QStringLiteral("keyloft-sync.db");
const QString MVSessionSyncManager::ErrorDomain = QStringLiteral("MVSessionSyncManagerErrorDomain");

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MVSessionSyncManager", text);
}

const char* stepStatus(int step) {
    switch (step) {
    case 1:
    case 2:
        return "Checking sync folder";
    case 4:
    case 5:
        return "Locking sync data";
    case 9:
    case 18:
        return "Sending changes";
    case 10:
    case 19:
        return "Sending sync data";
    case 13:
        return "Fetching sync data";
    case 15:
        return "Downloading Files";
    case 16:
        return "Applying changes";
    case 11:
    case 20:
        return "Finishing";
    default:
        return "Syncing";
    }
}
} // namespace

MVSessionSyncManager::MVSessionSyncManager() = default;
MVSessionSyncManager::~MVSessionSyncManager() = default;

QString MVSessionSyncManager::nameForOperation(int operation) {
    switch (operation) {
    case 2:
        return tr("Overwrite");
    case 3:
        return tr("Restore");
    case 4:
        return tr("Merge");
    default:
        return tr("Sync");
    }
}

QString MVSessionSyncManager::changesetFileName(qint64 sequence) {
    return QStringLiteral("keyloft-changesets-%1.db").arg(sequence);
}

std::shared_ptr<MVSessionManager> MVSessionSyncManager::sessionManager() const {
    if (m_sessionManager)
        return m_sessionManager;
    return MVSession::sharedSession().sessionClient().sessionManager();
}

void MVSessionSyncManager::log(const QString& text) const {
    MVLogger::sharedLogger().addTextToLog(text);
}

void MVSessionSyncManager::reportStatus(const QString& text) {
    if (m_delegate && m_delegate->respondsToUpdateSyncProgressStatus())
        m_delegate->syncManagerUpdateSyncProgressStatus(this, text);
}

bool MVSessionSyncManager::fetchFilesToDownload(
    const std::function<bool(const RemoteFile&, const QString&, Error*)>& fetch, Error* error) {
    const QList<RemoteFile> files = m_files.filesToDownload();
    const qsizetype n = files.size();
    log(QStringLiteral("total files to download = %1").arg(n));
    if (n < 1)
        return true;
    m_timespan.pulledChanges = true;
    QList<RemoteFile> fetched;
    for (const RemoteFile& file : files) {
        if (!fetch(file, m_files.scratch() + u'/' + file.name, error))
            return false;
        fetched << file;
        reportStatus(tr("Downloading Files (%1/%2)").arg(fetched.size()).arg(n));
    }
    m_files.setFilesDownloaded(fetched);
    return true;
}

void MVSessionSyncManager::openFetchedMetadata() {
    if (!attachKeyloftMetaDb()) {
        bailWithErrorCode(13, tr("Failed to open remote metadata file"),
                          tr("Your local Sync Key may not match the Sync Key used to create the metadata file"));
        return;
    }
    setRemoteFilename(changesetFileName(maxCSNFromMeta() + 1));
    log(QStringLiteral("Remote filenaeme is currently = %1").arg(remoteFilename()));
    performStep(14);
}

bool MVSessionSyncManager::beginUploadOfChanges() {
    log(QStringLiteral("stepUploadMetaAndChanges"));
    const int q = numberOfChangesetsInOutputQ();
    log(QStringLiteral("Number of changesets q'd = %1").arg(q));
    if (m_operation == 3 || q < 1)
        return false;
    m_timespan.pushedChanges = true;
    return true;
}

void MVSessionSyncManager::resetFileLists() {
    m_files.clearFileLists();
}

void MVSessionSyncManager::cancelSync() {
    m_cancel = true;
}

void MVSessionSyncManager::performStep(int step) {
    m_pendingStep = step;
}

void MVSessionSyncManager::startOperation() {
    if (m_running.exchange(true))
        return;
    run();
    m_running = false;
}

void MVSessionSyncManager::run() {
    m_cancel = false;
    m_bailing = m_setupRemote = m_holdsLock = m_done = m_joining = false;
    m_lastError = {};
    m_timespan = {};
    m_step = m_pendingStep = 0;
    m_files.reset();

    QString base = m_delegate ? m_delegate->directoryURLForTemporaryDocuments() : QString();
    if (base.isEmpty())
        base = QDir::tempPath();
    MVSyncFileSystem::defaultManager().createDirectory(base, nullptr);
    QTemporaryDir scratch(base + QStringLiteral("/keyloft-sync-XXXXXX"));
    if (!scratch.isValid()) {
        bailWithErrorCode(18, tr("Unable to download sync data"), tr("No room for the sync's scratch files"));
        return;
    }
    m_files.setScratch(scratch.path());

    const auto manager = sessionManager();
    const QByteArray key = manager ? manager->getSyncKey() : QByteArray();
    if (!manager || key.size() != 32 || !manager->metaDb()) {
        bailWithErrorCode(3, tr("No Sync Key present"), tr("Sync Key needed to sync"));
        return;
    }
    m_files.setKey(key, manager->metaDb()->deviceId());
    Error recording;
    if (!manager->recordSession(&recording))
        log(QStringLiteral("The open session could not be queued before the sync: %1").arg(recording.toString()));

    if (m_delegate) {
        struct Gate {
            std::mutex mutex;
            std::condition_variable cv;
            bool open = false;
        };
        auto gate = std::make_shared<Gate>();
        m_delegate->syncManagerDidStartOperation(this, m_operation, [gate] {
            {
                std::lock_guard lock(gate->mutex);
                gate->open = true;
            }
            gate->cv.notify_all();
        });
        std::unique_lock lock(gate->mutex);
        while (!gate->cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return gate->open; }))
            if (cancelled())
                break;
    }

    bool proceed = true;
    if (m_operation == 2 && !cancelled())
        preprocessOverwriteOperationWithCompletion([&](bool ok) { proceed = ok; });
    if (!proceed || m_done)
        return;
    performStep(1);
    while (!m_done) {
        if (cancelled()) {
            cancelOperation();
            cancelCurrentTask();
            endRun(Error(MVSessionSyncErrorDomain, MVSessionSyncErrorCanceled, tr("Sync canceled"),
                         tr("The sync was canceled before it finished")));
            break;
        }
        const int step = m_pendingStep;
        m_pendingStep = 0;
        if (step == 0)
            break;
        m_step = step;
        if (m_delegate && step != 3 && step != 12)
            m_delegate->syncManagerDidAdvanceOperation(this, m_operation, 5.0, tr(stepStatus(step)));
        switch (step) {
        case 1:
            stepCheckDirectory();
            break;
        case 2:
            stepCreateDirectory();
            break;
        case 3:
            performStep(4);
            break;
        case 4:
            stepCheckLock();
            break;
        case 5:
            stepCreateLock();
            break;
        case 6:
            stepCheckForMeta();
            break;
        case 7:
            stepDownloadLegacyDb();
            break;
        case 8:
            // Folders of older clients are not read by this build: the file stays until the
            // first sync is through, and is then removed with the lock.
            log(QStringLiteral("A legacy sync database was found and is ignored"));
            performStep(9);
            break;
        case 9:
            if (prepareFirstSync())
                stepUploadFirstChanges();
            break;
        case 10:
            stepUploadFirstMeta();
            break;
        case 11:
            stepDeleteLegacyDb();
            break;
        case 12:
            performStep(13);
            break;
        case 13:
            stepDownloadMeta();
            break;
        case 14:
            chooseFiles();
            break;
        case 15:
            stepDownloadFiles();
            break;
        case 16:
            applyFiles();
            break;
        case 17:
            prepareUpload();
            break;
        case 18:
            stepUploadChanges();
            break;
        case 19:
            stepUploadMeta();
            break;
        case 20:
            finishRun();
            break;
        default:
            endRun({});
            break;
        }
    }
    if (!m_done)
        bailWithErrorCode(18, tr("Sync stopped"), tr("The sync stopped before it finished"));
    m_files.setScratch({});
}

bool MVSessionSyncManager::writeOutgoing(qint64 sequence) {
    Error error;
    if (!m_files.sealOutgoing(sequence, &error)) {
        bailWithErrorCode(19, error ? error.localizedDescription() : tr("Unable to seal sync data"),
                          tr("Error uploading changes to %1").arg(m_serviceName));
        return false;
    }
    return true;
}

bool MVSessionSyncManager::prepareFirstSync() {
    if (m_operation == 3) {
        bailWithErrorCode(18, tr("Unable to download sync data"),
                          tr("There is no Keyloft data in %1 to restore from").arg(m_serviceName));
        return false;
    }
    m_setupRemote = true;
    m_files.startNewFolder();
    Error error;
    if (!MVSyncLocalChanges(sessionManager()).queueFirstSync(&m_files.outgoing(), &error)) {
        bailWithError(error);
        return false;
    }
    m_files.setRemoteFilename(changesetFileName(1));
    if (!writeOutgoing(1))
        return false;
    m_files.setMaxSequence(m_files.outgoing().isEmpty() ? 0 : 1);
    return true;
}

void MVSessionSyncManager::chooseFiles() {
    const auto manager = sessionManager();
    MVSessionMetaDb::Remote remote;
    const bool joined = manager->metaDb()->remote(m_files.folderId(), &remote);
    if (joined && remote.appliedSequence > m_files.maxSequence()) {
        bailWithErrorCode(18, tr("Unable to download sync data"),
                          tr("The sync data in %1 is older than the data this device has synced").arg(m_serviceName));
        return;
    }
    m_joining = !joined && m_operation == 1;
    m_files.chooseFiles(m_operation, joined, joined ? remote.appliedSequence : 0);
    log(QStringLiteral("Files chosen for download: %1 of %2")
            .arg(m_files.filesToDownload().size())
            .arg(m_files.listedFiles().size()));
    performStep(nextStep());
}

void MVSessionSyncManager::applyFiles() {
    const auto manager = sessionManager();
    QList<MVChangeset> incoming;
    quint64 bytes = 0;
    QString failed;
    if (!m_files.readFetched(&incoming, &bytes, &failed)) {
        bailWithErrorCode(13, tr("Failed to open remote changeset file"),
                          tr("Your local Sync Key may not match the Sync Key used to create the changeset file %1, "
                             "or the file is damaged")
                              .arg(failed));
        return;
    }
    MVSyncLocalChanges import(manager, m_db ? m_db : manager->sealbaseManager());
    import.setConflictAuthority(m_authority);
    import.setReplaceLocalData(m_operation == 3);
    import.setCancelled([this, manager] {
        if (manager->changesetApplicationCanceled())
            m_cancel = true; // the whole run ends as canceled
    return cancelled();
});
import.setProgress(m_applyProgress);
Error error;
if (!import.apply(incoming, bytes, &error)) {
    if (error.code() == MVSessionSyncErrorCanceled)
        return; // the run loop ends it as a cancel
    bailWithError(error);
    return;
}
if (!import.queueReplies(m_joining || m_operation == 4 || m_operation == 3, &error)) {
    bailWithError(error);
    return;
}
performStep(nextStep());
}

void MVSessionSyncManager::prepareUpload() {
    m_files.outgoing().clear();
    Error error;
    if (m_operation != 3 && !sessionManager()->outgoingChangesets(&m_files.outgoing(), &error)) {
        bailWithErrorCode(19, error.localizedDescription(), tr("Error uploading changes to %1").arg(m_serviceName));
        return;
    }
    const qint64 sequence = m_files.maxSequence() + 1;
    if (!writeOutgoing(sequence))
        return;
    if (!m_files.outgoing().isEmpty())
        m_files.setMaxSequence(sequence);
    performStep(nextStep());
}

void MVSessionSyncManager::finishRun() {
    cleanupDeleteLock();
}

void MVSessionSyncManager::cleanupDeleteLock() {}

void MVSessionSyncManager::cleanupDeleteChangesetQ() {
    const bool restore = m_operation == 3;
    MVSyncLocalChanges(sessionManager())
        .recordRun(m_files.folderId(), serviceType(), m_accountName, m_files.maxSequence(),
                   restore ? 0 : m_files.outgoingLastCsn(), restore);
    endRun({});
}

void MVSessionSyncManager::endRun(const Error& error) {
    if (m_done)
        return;
    m_done = true;
    m_lastError = error;
    m_pendingStep = 0;
    if (m_delegate)
        m_delegate->syncManagerDidCompleteOperation(this, m_operation, error);
}

void MVSessionSyncManager::bailWithError(const Error& error) {
    m_bailing = true;
    log(QStringLiteral("Sync failed: %1").arg(error.toString()));
    if (m_holdsLock) {
        releaseLockAfterFailure();
        m_holdsLock = false;
    }
    endRun(error);
}

void MVSessionSyncManager::bailWithErrorCode(int code, const QString& description, const QString& reason) {
    bailWithError(Error(ErrorDomain, code, description, reason));
}

void MVSessionSyncManager::warnWithError(const Error& error) {
    if (m_delegate)
        m_delegate->syncManagerWarningError(this, error);
}

void MVSessionSyncManager::warnWithErrorCode(int code, const QString& description, const QString& reason) {
    warnWithError(Error(ErrorDomain, code, description, reason));
}

void MVSessionSyncManager::cancelOperation() {
    log(QStringLiteral("User canceled sync operation"));
}

void MVSessionSyncManager::cancelCurrentTask() {
    m_holdsLock = false;
}

void MVSessionSyncManager::preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) {
    if (completion)
        completion(true);
}
