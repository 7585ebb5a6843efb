/*
 * Syncs with an account's HTTP file store by overriding the steps of the base class's sync engine.
 * A step passes control on with performStep, ends the run through a bail call, or goes to the
 * clean-up. stepCheckDirectory is where m_service is tested, and later steps use it untested, so
 * it has to come first. stepCreateLock stores the server's lock token in m_lock, which uploads and
 * deletions then send in LockHeader, while downloads send none. m_metaFetched carries the result
 * of stepCheckForMeta to stepDownloadMeta.
 */
#include "platform/corekeyloft/MVCloudSyncManager.h"

#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("MVCloudSyncManager", text);
}

const QString FilesPath = QStringLiteral("/v1/sync/files");
const QString LockPath = QStringLiteral("/v1/sync/lock");

// The shape check that sendJson gets for the lock answer: a string of 1 to 128 characters. A
// missing "lock" fails isString(). An empty one has to be refused because deleteLock() reads an
// empty m_lock as no lock held.
bool lockShape(const QJsonObject& o) {
    const QJsonValue lock = o.value(QLatin1String("lock"));
    return lock.isString() && !lock.toString().isEmpty() && lock.toString().size() <= 128;
}

} // namespace

MVCloudSyncManager::MVCloudSyncManager(std::shared_ptr<KFCloudHTTPService> service) : m_service(std::move(service)) {
    m_serviceName = tr("Keyloft Cloud");
}

void MVCloudSyncManager::startOperation() {
    // The last run's state goes before the base class starts the new run. m_retryable matters
    // most: only bailWithResponse sets it, so a run that bails by another route, such as the 423
    // answer, reports the false set here.
    m_lock.clear();
    m_metaFetched = false;
    m_retryable = false;
    if (m_service)
        setAccountName(m_service->accountName());
    resetFileLists();
    MVSessionSyncManager::startOperation();
}

void MVCloudSyncManager::bailWithResponse(int code, const QString& description, const Error& error) {
    // Only the error is known here, so it is wrapped in a response with status 0 and no body to
    // let retryable() judge it. The flag is set before the bail calls, so it already holds when
    // the failure is reported.
    const KFCloudHTTPService::Response probe{0, {}, error};
    m_retryable = probe.retryable();
    // The client's own errors say what happened (sign in again, try later); others get the
    // step's code.
    if (error.domain() == QLatin1String("MVSessionClientErrorDomain"))
        bailWithError(error);
    else
        bailWithErrorCode(code, description, error.failureReason());
}

// An overwrite removes the account's files once the lock is held (stepCreateLock).
void MVCloudSyncManager::preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) {
    MVSessionSyncManager::preprocessOverwriteOperationWithCompletion(std::move(completion));
}

void MVCloudSyncManager::cancelCurrentTask() {
    // Read before the base class cancels, so that a reset of the flag there cannot lose the fact
    // that a lock has to be given back.
    const bool own = holdsLock();
    MVSessionSyncManager::cancelCurrentTask();
    if (own)
        deleteLock();
}

void MVCloudSyncManager::releaseLockAfterFailure() {
    deleteLock();
}

void MVCloudSyncManager::deleteLock() {
    // With no token there is nothing to release, so a second call after a release does nothing.
    if (m_lock.isEmpty() || !m_service)
        return;
    const auto response = m_service->send("DELETE", LockPath, {}, {}, true, {{LockHeader, m_lock}});
    if (response.error)
        log(QStringLiteral("there was an error deleting the sync lock = %1").arg(response.error.toString()));
    // The token is forgotten even when the request failed, and the failure is only logged. A lock
    // left on the server then stands until it is two minutes old or this device takes it again.
    m_lock.clear();
}

void MVCloudSyncManager::stepCheckDirectory() {
    log(QStringLiteral("stepCheckDirectory"));
    if (!m_service || !m_service->isAuthorized()) {
        bailWithError(KFCloudHTTPService::unauthorizedError());
        return;
    }
    performStep(4); // the account's file store needs no folder
}

void MVCloudSyncManager::stepCreateDirectory() {
    performStep(nextStep());
}

// Taking the lock is one request (stepCreateLock): the server answers 423 while another
// device holds a lock younger than two minutes.
void MVCloudSyncManager::stepCheckLock() {
    log(QStringLiteral("stepCheckLock"));
    performStep(nextStep());
}

void MVCloudSyncManager::stepCreateLock() {
    log(QStringLiteral("stepCreateLock"));
    QJsonObject answer;
    // The lock names this device: a lock it left behind (a run cut short) is its own to retake.
    const auto manager = sessionManager();
    // Without a session manager or its metadata database the request still goes out, with an empty
    // device name.
    const QString device = manager && manager->metaDb() ? manager->metaDb()->deviceId() : QString();
    const auto response =
        m_service->sendJson("POST", LockPath, {{QStringLiteral("device"), device}}, true, &answer, lockShape);
    // Tested before the general error so that a lock held by another device gets its own code and
    // text instead of the upload failure below.
    if (response.status == 423) {
        bailWithErrorCode(24, tr("Sync lock in use"),
                          tr("Another Keyloft client is accessing your Keyloft Cloud data.  Please finish the "
                             "operation with them and retry"));
        return;
    }
    if (response.error) {
        bailWithResponse(19, tr("Unable to upload Sync Lock File"), response.error);
        return;
    }
    m_lock = answer.value(QLatin1String("lock")).toString().toUtf8();
    // Set as soon as the token is stored and before the removal below, so that a failed removal
    // bails with the lock marked as held.
    setHoldsLock(true);
    if (selectedOperation() == 2) {
        // The path names no single file, so the request is aimed at the whole file collection. It
        // carries the new token and therefore cannot move above the lock request.
        const auto removed = m_service->send("DELETE", FilesPath, {}, {}, true, {{LockHeader, m_lock}});
        if (removed.error) {
            bailWithResponse(19, tr("Unable to remove the data in Keyloft Cloud"), removed.error);
            return;
        }
    }
    performStep(nextStep());
}

// Downloads one file to `target`. False has two meanings: with a status of 404 the run is still
// open and the caller must decide what follows, while with another status fetch has already
// bailed. A 200 whose body cannot be written also returns false, so callers test for 404 and not
// for success.
bool MVCloudSyncManager::fetch(const QString& name, const QString& target, int* status) {
    const auto response = m_service->send("GET", FilesPath + u'/' + name, {}, {}, true, {}, m_service->maxFileBytes());
    *status = response.status;
    if (response.status == 404)
        return false;
    if (response.error) {
        bailWithResponse(18, tr("Unable to download sync data"), response.error);
        return false;
    }
    Error error;
    auto& fs = MVSyncFileSystem::defaultManager();
    // The result of removing an old copy is ignored; the write that follows reports its own error.
    if (fs.fileExists(target))
        fs.removeItem(target, nullptr);
    if (!fs.writeFile(target, response.body, &error)) {
        bailWithErrorCode(18, tr("Unable to download sync data"), error.failureReason());
        return false;
    }
    return true;
}

void MVCloudSyncManager::stepCheckForMeta() {
    log(QStringLiteral("stepCheckForMeta"));
    int status = 0;
    m_metaFetched = fetch(MetadataFileName, metadataDownloadURL(), &status);
    // A 404 is no failure here: the account has no metadata file yet, and the run goes on with the
    // next step.
    if (m_metaFetched)
        performStep(13);
    else if (status == 404)
        performStep(nextStep());
    // otherwise the fetch has ended the run
}

void MVCloudSyncManager::stepDownloadLegacyDb() {
    performStep(9); // the cloud never held the older layout
}

void MVCloudSyncManager::stepUploadFirstChanges() {
    if (numberOfChangesetsInOutputQ() > 0)
        upload(remoteFilename(), changesetOutputURL(), tr("Error uploading changes to Keyloft Cloud"));
    else
        performStep(nextStep());
}

void MVCloudSyncManager::stepUploadFirstMeta() {
    upload(MetadataFileName, metadataOutputURL(), tr("Error uploading metadata file to Keyloft Cloud"));
}

// There is no older layout to delete, so the step goes straight to the clean-up and performs no
// further step.
void MVCloudSyncManager::stepDeleteLegacyDb() {
    cleanupDeleteLock();
}

// Opens the metadata file that stepCheckForMeta has already downloaded; nothing is requested here.
void MVCloudSyncManager::stepDownloadMeta() {
    log(QStringLiteral("stepDownloadMeta"));
    if (!m_metaFetched) {
        bailWithErrorCode(18, tr("Unable to download sync data"), tr("The metadata file was not fetched"));
        return;
    }
    if (!attachKeyloftMetaDb()) {
        bailWithErrorCode(13, tr("Failed to open remote metadata file"),
                          tr("Your local Sync Key may not match the Sync Key used to create the metadata file"));
        return;
    }
    // The next upload takes the number after the highest one in the metadata: with a maximum of 7
    // the name is made from 8. The metadata must be attached first, since the maximum is read from
    // it.
    setRemoteFilename(changesetFileName(maxCSNFromMeta() + 1));
    performStep(14);
}

void MVCloudSyncManager::stepDownloadFiles() {
    const QList<RemoteFile> files = filesToDownload();
    const qsizetype n = files.size();
    log(QStringLiteral("total files to download = %1").arg(n));
    if (n < 1) {
        performStep(nextStep());
        return;
    }
    syncTimespan().pulledChanges = true;
    QList<RemoteFile> fetched;
    for (const RemoteFile& file : files) {
        int status = 0;
        if (!fetch(file.name, temporaryDocumentsURL() + u'/' + file.name, &status)) {
            // fetch stays silent on a 404, so without this bail a missing changeset would leave
            // the run with neither a next step nor an error.
            if (status == 404)
                bailWithErrorCode(18, tr("Download failed"),
                                  tr("The changeset file %1 is missing from Keyloft Cloud").arg(file.name));
            return;
        }
        fetched << file;
        reportStatus(tr("Downloading Files (%1/%2)").arg(fetched.size()).arg(n));
    }
    // Reached only when the whole list has arrived; a failure part way returns above and records
    // none of the files as downloaded.
    setFilesDownloaded(fetched);
    performStep(nextStep());
}

void MVCloudSyncManager::stepUploadChanges() {
    log(QStringLiteral("stepUploadMetaAndChanges"));
    const int q = numberOfChangesetsInOutputQ();
    log(QStringLiteral("Number of changesets q'd = %1").arg(q));
    // Operation 3 uploads no changesets, even with some queued.
    if (selectedOperation() != 3 && q >= 1) {
        syncTimespan().pushedChanges = true;
        upload(remoteFilename(), changesetOutputURL(), tr("Error uploading changes to Keyloft Cloud"));
    } else {
        performStep(nextStep());
    }
}

void MVCloudSyncManager::stepUploadMeta() {
    upload(MetadataFileName, metadataOutputURL(), tr("Error uploading metadata file to Keyloft Cloud"));
}

// Sends one local file under the lock, reading it whole into memory. On success it performs the
// next step itself, so a caller must not do so after it.
void MVCloudSyncManager::upload(const QString& name, const QString& source, const QString& reason) {
    QByteArray data;
    Error error;
    if (!MVSyncFileSystem::defaultManager().readFile(source, &data, &error)) {
        bailWithErrorCode(19, error.localizedDescription(), reason);
        return;
    }
    const auto response =
        m_service->send("PUT", FilesPath + u'/' + name, data, "application/octet-stream", true, {{LockHeader, m_lock}});
    if (response.error) {
        bailWithResponse(19, tr("Unable to upload sync data"), response.error);
        return;
    }
    performStep(nextStep());
}

// Gives the lock back, then empties the changeset queue. deleteLock() reports no failure to its
// caller, so a lock that could not be released does not keep the queue from being emptied.
void MVCloudSyncManager::cleanupDeleteLock() {
    log(QStringLiteral("cleaning up deleting lock"));
    MVSessionSyncManager::cleanupDeleteLock();
    setHoldsLock(false);
    deleteLock();
    cleanupDeleteChangesetQ();
}
