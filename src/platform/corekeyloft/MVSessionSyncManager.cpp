/*
 * Drives a sync run as a loop over numbered steps. A step does its work and names its successor
 * through performStep, which only stores the number for the loop in run() to pick up. A run is
 * closed by endRun, which keeps the error and tells the delegate; failures reach it through
 * bailWithError, which first lets go of a held lock. startOperation puts the transport's
 * prepareRun and finishRun around the run and guards it with the running flag, on which
 * waitForRunToEnd waits.
 */
#include "platform/corekeyloft/MVSessionSyncManager.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/MVChangesetApplier.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"
#include "platform/corekeyloft/MVSyncRunSetup.h"

#include <QCoreApplication>

const QString MVSessionSyncManager::MetadataFileName = QStringLiteral("keyloft-metadata.db");
const QString MVSessionSyncManager::SyncLockFileName = QStringLiteral("keyloft-sync.lock");
const QString MVSessionSyncManager::LegacyDbName = QStringLiteral("keyloft-sync.db");
const QString MVSessionSyncManager::ErrorDomain = QStringLiteral("MVSessionSyncManagerErrorDomain");

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MVSessionSyncManager", text);
}

// Returns the untranslated text, which run() passes through tr(). Steps without a text of their
// own, such as 14 and 17, show "Syncing".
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

// A manager that was set explicitly wins; otherwise the shared session is asked on each call, so
// the answer follows that session.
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
    // Having nothing to fetch is a success, but the run is then not marked as having pulled
    // changes.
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
    // The list is handed over only after the last file came. A fetch that fails midway returns
    // earlier, so a partial set is not recorded as downloaded.
    m_files.setFilesDownloaded(fetched);
    return true;
}

void MVSessionSyncManager::openFetchedMetadata() {
    if (!attachKeyloftMetaDb()) {
        bailWithErrorCode(13, tr("Failed to open remote metadata file"),
                          tr("Your local Sync Key may not match the Sync Key used to create the metadata file"));
        return;
    }
    // The new file takes the number after the highest known sequence: a maximum of 41 gives
    // keyloft-changesets-42.db.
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
    // Set before the transport sends anything, so it says that a push was begun, not that it
    // succeeded.
    m_timespan.pushedChanges = true;
    return true;
}

void MVSessionSyncManager::resetFileLists() {
    m_files.clearFileLists();
}

void MVSessionSyncManager::cancelSync() {
    // Only raises the flag. The run loop looks at it between steps, and the apply step is handed
    // the flag to watch while it works.
    m_cancel = true;
}

void MVSessionSyncManager::performStep(int step) {
    // Nothing runs here, so steps do not nest on the stack. If a step calls this twice, the last
    // number counts.
    m_pendingStep = step;
}

void MVSessionSyncManager::startOperation() {
    // The exchange tests and sets the flag in one operation, so of two simultaneous calls one runs
    // and the other returns without doing anything.
    if (m_running.exchange(true))
        return;
    prepareRun();
    run();
    finishRun();
    // Nothing of this manager is touched after the flag goes down: a waiting owner may
    // destroy it at once.
    std::lock_guard lock(m_runMutex);
    // The flag falls under the mutex that waiters hold while testing it; otherwise a waiter could
    // miss the notification between its test and its sleep.
    m_running = false;
    m_runEnded.notify_all();
}

void MVSessionSyncManager::waitForRunToEnd() {
    std::unique_lock lock(m_runMutex);
    // The flag falls only after finishRun(), so a call from the run's own thread would block
    // forever.
    m_runEnded.wait(lock, [this] { return !m_running.load(); });
}

void MVSessionSyncManager::run() {
    // Clears what an earlier run left, so one manager can run repeatedly. The operation, delegate
    // and session manager stay, as the caller sets them beforehand.
    m_cancel = false;
    m_bailing = m_setupRemote = m_done = false;
    m_holdsLock = false;
    m_lastError = {};
    m_timespan = {};
    m_step = m_pendingStep = 0;
    m_files.reset();
    m_exchange.reset();

    MVSyncRunSetup setup;
    if (const Error error = setup.prepare(m_delegate, sessionManager(), m_files)) {
        bailWithError(error);
        return;
    }
    if (m_delegate)
        MVSyncRunSetup::waitForGoAhead(this, m_delegate, m_operation, m_cancel);

    bool proceed = true;
    // The callback writes to a local variable by reference, so an override has to call it before
    // returning, not later from elsewhere.
    if (m_operation == 2 && !cancelled())
        preprocessOverwriteOperationWithCompletion([&](bool ok) { proceed = ok; });
    if (!proceed || m_done)
        return;
    performStep(1);
    while (!m_done) {
        // The test comes before the next step is taken, so a step under way finishes first. This
        // end carries MVSessionSyncErrorDomain rather than the ErrorDomain used by
        // bailWithErrorCode, which lets a receiver tell a cancel from such a failure.
        if (cancelled()) {
            cancelOperation();
            cancelCurrentTask();
            endRun(Error(MVSessionSyncErrorDomain, MVSessionSyncErrorCanceled, tr("Sync canceled"),
                         tr("The sync was canceled before it finished")));
            break;
        }
        const int step = m_pendingStep;
        // Cleared before the step runs: a step that neither names a successor nor ends the run
        // leaves 0, and the loop stops instead of repeating it.
        m_pendingStep = 0;
        if (step == 0)
            break;
        // Must be set before the step is called, because nextStep() counts from it.
        m_step = step;
        // Steps 3 and 12 only pass on to the next number, so the delegate is not told of them.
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
            m_setupRemote = m_operation != 3; // a restore has no folder to start
            // When goOn() returns false it has already ended the run with the error, so no
            // successor may be requested.
            if (goOn(m_exchange.startNewFolder()))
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
            if (goOn(m_exchange.chooseFiles()))
                performStep(nextStep());
            break;
        case 15:
            stepDownloadFiles();
            break;
        case 16:
            applyFiles();
            break;
        case 17:
            if (goOn(m_exchange.prepareUpload()))
                performStep(nextStep());
            break;
        case 18:
            stepUploadChanges();
            break;
        case 19:
            stepUploadMeta();
            break;
        case 20:
            cleanupDeleteLock();
            break;
        // A number outside the table ends the run as a success, for example 21 from nextStep() in
        // step 20.
        default:
            endRun({});
            break;
        }
    }
    // Reached with the run still open when a step left no successor; the delegate thus gets a
    // completion in that case too.
    if (!m_done)
        bailWithErrorCode(18, tr("Sync stopped"), tr("The sync stopped before it finished"));
    m_files.setScratch({});
}

bool MVSessionSyncManager::goOn(const Error& error) {
    if (!error)
        return true;
    bailWithError(error);
    return false;
}

void MVSessionSyncManager::applyFiles() {
    bool canceled = false;
    // A canceled apply leaves no pending step. The loop tests for a cancel before it reads that
    // number, so the run ends as canceled and not with code 18.
    if (goOn(m_exchange.applyFetched(m_cancel, m_applyProgress, &canceled)) && !canceled)
        performStep(nextStep()); // a canceled apply is ended by the run loop as a cancel
}

// Does nothing here. Step 20 relies on the transport's override to go on to
// cleanupDeleteChangesetQ; without that call the run would stop with code 18.
void MVSessionSyncManager::cleanupDeleteLock() {}

void MVSessionSyncManager::cleanupDeleteChangesetQ() {
    // The run is recorded before endRun, so the record step is over when the delegate hears of the
    // completion.
    m_exchange.recordRun();
    endRun({});
}

void MVSessionSyncManager::endRun(const Error& error) {
    // The first end wins: a later error in the same run neither replaces the stored one nor
    // notifies the delegate again.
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
    // The lock is released before the delegate is told, and the mark is cleared so that a second
    // bail does not release it again.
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
    // A warning goes to the delegate only; the run continues and lastError() stays as it was.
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
