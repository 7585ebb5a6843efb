/*
 * Carries out the steps of a sync run against a remote file store, each step ending in performStep
 * with the next number or in an error. prepareRun opens the store for the run and finishRun closes
 * it. stepCheckDirectory lists the folder once into m_names and m_modified, and the lock and
 * metadata checks read those, so it has to come before them. A lock file on the service keeps
 * other clients out: stepCreateLock uploads it, and the cleanup, cancel and failure paths delete
 * it.
 */
#include "platform/corekeyloft/MVRemoteStoreSyncManager.h"

#include "platform/corekeyloft/MVLocalFolderSyncManager.h"
#include "platform/corekeyloft/MVOAuthSession.h"
#include "platform/corekeyloft/MVRemoteFileStore.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"
#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("MVRemoteStoreSyncManager", text);
}
} // namespace

// The session must exist before the store, which is given a plain pointer to it. The factory is
// kept because loadAccountInfo makes further stores from it.
MVRemoteStoreSyncManager::MVRemoteStoreSyncManager(
    int serviceType, const QString& serviceName, std::function<MVOAuthConfiguration()> configuration,
    std::function<std::unique_ptr<MVRemoteFileStore>(MVOAuthSession*)> makeStore)
    : m_serviceType(serviceType), m_session(std::make_unique<MVOAuthSession>(std::move(configuration))),
      m_makeStore(std::move(makeStore)) {
    m_serviceName = serviceName;
    m_store = m_makeStore(m_session.get());
}

// The order matters: the cancel stops a transfer under way, and the wait keeps the members alive
// until the run no longer uses them.
MVRemoteStoreSyncManager::~MVRemoteStoreSyncManager() {
    cancelSync();
    waitForRunToEnd();
}

void MVRemoteStoreSyncManager::loadAuthorization(std::function<void(bool)> done) {
    m_session->loadTokens(std::move(done));
}

bool MVRemoteStoreSyncManager::isAuthorized() const {
    return m_session->isAuthorized();
}

// Without a sign-in the completion gets an empty name and an empty error. It is posted even then,
// so it does not run inside this call.
void MVRemoteStoreSyncManager::loadAccountInfo(AccountCompletion completion) {
    if (!isAuthorized()) {
        MainThread::post([completion] { completion({}, {}); });
        return;
    }
    // A run's store belongs to the run's thread: the account request gets a store of its own.
    std::shared_ptr<MVRemoteFileStore> own = m_makeStore(m_session.get());
    // The task shares ownership of the store, which therefore lives until the request has ended.
    // The null flag means that cancelling a sync does not stop this request.
    QThreadPool::globalInstance()->start([own, completion] {
        own->beginRun(nullptr);
        QString name;
        Error error;
        if (!own->accountName(&name, &error))
            name.clear();
        own->endRun();
        MainThread::post([completion, name, error] { completion(name, error); });
    });
}

// The sign-in object is made on first use and kept, so later attempts go through the same one.
bool MVRemoteStoreSyncManager::startAuthorization(URLOpener& opener, std::function<void(bool, const Error&)> completion,
                                                  Error* error) {
    bool ok = false;
    if (!m_signIn)
        m_signIn = std::make_unique<MVOAuthSignIn>(m_session.get(), 30000);
    ok = m_signIn->start(opener, std::move(completion), error);
    return ok;
}

// A redirect that arrives before any sign-in was started is dropped.
void MVRemoteStoreSyncManager::takeRedirect(const QUrl& url) {
    if (m_signIn)
        m_signIn->takeRedirect(url);
}

// Only the session is signed out here; the files on the service are left alone.
void MVRemoteStoreSyncManager::unlink(std::function<void()> done) {
    log(QStringLiteral("Signing out of %1").arg(serviceName()));
    m_session->signOut(std::move(done));
}

// Names left from the last run could show a lock or metadata file that is gone by now, so they are
// cleared before the store is opened with this run's cancel flag.
void MVRemoteStoreSyncManager::prepareRun() {
    resetFileLists();
    m_names.clear();
    m_modified.clear();
    m_store->beginRun(cancelFlag());
}

void MVRemoteStoreSyncManager::finishRun() {
    m_store->endRun();
}

bool MVRemoteStoreSyncManager::stoppedByCancel() const {
    // A cancel aborts the transfer under way; the run then ends as canceled, not as a failure.
    return cancelFlag()->load();
}

// A cancelled transfer also comes back as an error, so the flag is tested first and nothing is
// reported. The sign-in error passes unchanged, keeping its domain and code. Others become the
// given code, with a reason such as "Dropbox cannot be reached: " followed by the store's own
// reason.
void MVRemoteStoreSyncManager::bailWithServiceError(int code, const QString& description, const Error& error) {
    if (stoppedByCancel())
        return;
    if (error.domain() == MVRemoteHTTPStatusErrorDomain) {
        bailWithError(error);
        return;
    }
    bailWithErrorCode(code, description,
                      error.failureReason().isEmpty()
                          ? error.localizedDescription()
                          : error.localizedDescription() + QStringLiteral(": ") + error.failureReason());
}

// Ownership is read before the base class acts, so nothing it does can change the answer. A lock
// that this run did not create is left in place.
void MVRemoteStoreSyncManager::cancelCurrentTask() {
    const bool own = holdsLock();
    MVSessionSyncManager::cancelCurrentTask();
    if (own) {
        // The cancel flag stops transfers; the lock goes with a client of its own.
        m_store->beginRun(nullptr);
        deleteLock();
    }
}

void MVRemoteStoreSyncManager::releaseLockAfterFailure() {
    deleteLock();
}

// A failure is only logged. A lock left behind blocks other runs until stepCheckLock finds it too
// old and removes it.
void MVRemoteStoreSyncManager::deleteLock() {
    Error error;
    if (!m_store->remove(SyncLockFileName, &error))
        log(QStringLiteral("there was an error deleting the sync lock = %1").arg(error.toString()));
}

// The base class gets an empty completion, because the caller's may run only once and only after
// the remote files are gone. On a cancel no error is shown, but the completion still gets false.
void MVRemoteStoreSyncManager::preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) {
    MVSessionSyncManager::preprocessOverwriteOperationWithCompletion({});
    Error error;
    if (!m_store->removeAll(&error)) {
        bailWithServiceError(19, tr("Unable to remove the old sync data"), error);
        if (completion)
            completion(false);
        return;
    }
    if (completion)
        completion(true);
}

// An empty folder and a missing one look the same here: both leave the names empty.
void MVRemoteStoreSyncManager::stepCheckDirectory() {
    log(QStringLiteral("stepCheckDirectory"));
    QList<MVRemoteFileEntry> files;
    Error error;
    if (!m_store->list(&files, &error)) {
        bailWithServiceError(18, tr("Unable to download sync data"), error);
        return;
    }
    for (const MVRemoteFileEntry& file : files) {
        m_names << file.name;
        // Creation time is preferred because it tells how long a lock has existed. Dropbox entries
        // carry none, so their modification time is used.
        m_modified.insert(file.name, file.created.isValid() ? file.created : file.modified);
    }
    performStep(4); // the service makes the folder with its first file
}

void MVRemoteStoreSyncManager::stepCreateDirectory() {
    performStep(nextStep());
}

// Looks at the listing made at the start of the run. A lock that appears after it is left for
// stepCreateLock to detect.
void MVRemoteStoreSyncManager::stepCheckLock() {
    log(QStringLiteral("stepCheckLock"));
    if (!m_names.contains(SyncLockFileName)) {
        performStep(nextStep());
        return;
    }
    const QDateTime made = m_modified.value(SyncLockFileName);
    // A lock made 90 seconds ago gives 90.0. An unreadable time gives 0 and a local clock behind
    // the service's gives a negative age; both count as in use, so such a lock is not deleted.
    const double age = made.isValid() ? double(made.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0 : 0.0;
    const QString inUse = tr("Another Keyloft client is accessing your %1 data.  Please finish the operation with "
                             "them and retry")
                              .arg(serviceName());
    // Even after the old lock is deleted the run ends with code 24, and the user has to start the
    // sync again.
    if (age > MVLocalFolderSyncManager::LockStaleSeconds) {
        Error error;
        if (m_store->remove(SyncLockFileName, &error))
            bailWithErrorCode(24, tr("Sync lock found that's older than two minutes"),
                              tr("Found a sync lock that's older than two minutes.  We deleted this sync lock, please "
                                 "re-try sync as long as another Keyloft client isn't currently syncing"));
        else if (error.domain() == MVRemoteHTTPStatusErrorDomain)
            bailWithError(error);
        else
            bailWithErrorCode(24, tr("Sync lock in use"), inUse);
        return;
    }
    bailWithErrorCode(24, tr("Sync lock in use"), inUse);
}

// The store uploads from a path, so the lock text is first written to a temporary file.
void MVRemoteStoreSyncManager::stepCreateLock() {
    log(QStringLiteral("stepCreateLock"));
    const QString staged = temporaryDocumentsURL() + u'/' + SyncLockFileName;
    MVSyncFileSystem::defaultManager().writeFile(staged, MVLocalFolderSyncManager::LockText, nullptr);
    Error error;
    // CreateNew, unlike the Replace used for the other uploads, asks the store to refuse a name
    // that is taken. A Conflict gives the same code and message as a lock found by stepCheckLock.
    if (!m_store->upload(staged, SyncLockFileName, MVRemoteFileStore::CreateNew, &error)) {
        if (stoppedByCancel())
            return;
        if (MVRemoteFileStore::failure(error) == MVRemoteFileStore::Conflict)
            bailWithErrorCode(24, tr("Sync lock in use"),
                              tr("Another Keyloft client is accessing your %1 data.  Please finish the operation "
                                 "with them and retry")
                                  .arg(serviceName()));
        else
            bailWithServiceError(19, tr("Unable to upload Sync Lock File"), error);
        return;
    }
    // Set only after the upload has succeeded, as cancelCurrentTask deletes the lock on the
    // strength of this flag.
    setHoldsLock(true);
    performStep(nextStep());
}

// With metadata on the service the run jumps to step 13; without it, it goes on to the next step.
void MVRemoteStoreSyncManager::stepCheckForMeta() {
    log(QStringLiteral("stepCheckForMeta"));
    performStep(m_names.contains(MetadataFileName) ? 13 : nextStep());
}

void MVRemoteStoreSyncManager::stepDownloadLegacyDb() {
    performStep(9); // no older client ever wrote to these services
}

// With no changesets waiting there is no file to send, and the run moves on.
void MVRemoteStoreSyncManager::stepUploadFirstChanges() {
    if (numberOfChangesetsInOutputQ() > 0)
        upload(changesetOutputURL(), remoteFilename(), 19, tr("Error uploading changes to %1"));
    else
        performStep(nextStep());
}

void MVRemoteStoreSyncManager::stepUploadFirstMeta() {
    upload(metadataOutputURL(), MetadataFileName, 19, tr("Error uploading metadata file to %1"));
}

// There is no older database to delete on these services, so the run goes straight to its cleanup.
void MVRemoteStoreSyncManager::stepDeleteLegacyDb() {
    cleanupDeleteLock();
}

void MVRemoteStoreSyncManager::stepDownloadMeta() {
    log(QStringLiteral("stepDownloadMeta"));
    Error error;
    if (!m_store->download(MetadataFileName, metadataDownloadURL(), &error)) {
        bailWithServiceError(18, tr("Unable to download sync data"), error);
        return;
    }
    openFetchedMetadata();
}

// The base class decides which files are needed and where they go; the lambda only supplies the
// transfer. On failure the store's error comes back through `error`.
void MVRemoteStoreSyncManager::stepDownloadFiles() {
    Error error;
    const bool fetched =
        fetchFilesToDownload([this](const RemoteFile& file, const QString& target,
                                    Error* failure) { return m_store->download(file.name, target, failure); },
                             &error);
    if (fetched)
        performStep(nextStep());
    else
        bailWithServiceError(18, tr("Download failed"), error);
}

// A false answer means there is nothing to send, which is not a failure, so the next step follows.
void MVRemoteStoreSyncManager::stepUploadChanges() {
    if (beginUploadOfChanges())
        upload(changesetOutputURL(), remoteFilename(), 19, tr("Error uploading changes to %1"));
    else
        performStep(nextStep());
}

void MVRemoteStoreSyncManager::stepUploadMeta() {
    upload(metadataOutputURL(), MetadataFileName, 19, tr("Error uploading metadata file to %1"));
}

// Ends its step itself, by moving on or by an error, so callers must do nothing after it. Here the
// store's text is the description and `what` opens the reason, the other way round from
// bailWithServiceError: "Dropbox cannot be reached" with "Error uploading changes to Dropbox: "
// and the store's reason.
void MVRemoteStoreSyncManager::upload(const QString& source, const QString& name, int failureCode,
                                      const QString& what) {
    Error error;
    if (!m_store->upload(source, name, MVRemoteFileStore::Replace, &error)) {
        if (stoppedByCancel())
            return;
        if (error.domain() == MVRemoteHTTPStatusErrorDomain)
            bailWithError(error);
        else
            bailWithErrorCode(failureCode, error.localizedDescription(),
                              what.arg(serviceName()) + (error.failureReason().isEmpty()
                                                             ? QString()
                                                             : QStringLiteral(": ") + error.failureReason()));
        return;
    }
    performStep(nextStep());
}

// The flag is cleared before the request, so a cancel that comes later does not delete the lock
// again. The changeset queue is cleaned up even when deleting the lock fails, as that is only
// logged.
void MVRemoteStoreSyncManager::cleanupDeleteLock() {
    log(QStringLiteral("cleaning up deleting lock"));
    MVSessionSyncManager::cleanupDeleteLock();
    setHoldsLock(false);
    deleteLock();
    cleanupDeleteChangesetQ();
}
