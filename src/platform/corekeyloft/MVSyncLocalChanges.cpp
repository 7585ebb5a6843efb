/*
 * Connects a sync run to this device's change queue and database. A first sync only fills the
 * queue and reads it back; other runs apply what was fetched and then queue the replies, and
 * recordRun closes the run. The result of the last apply is kept in m_result, where queueReplies
 * finds the rows to send again, so apply has to come first.
 */
#include "platform/corekeyloft/MVSyncLocalChanges.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionApplyDelegate.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/foundation/NotificationCenter.h"

MVSyncLocalChanges::MVSyncLocalChanges(std::shared_ptr<MVSessionManager> manager, SealbaseManager* database)
    : m_manager(std::move(manager)), m_db(database) {}

bool MVSyncLocalChanges::queueFirstSync(QList<MVChangeset>* outgoing, Error* error) {
    return m_manager->queueSnapshot(error) && m_manager->outgoingChangesets(outgoing, error);
}

bool MVSyncLocalChanges::apply(const QList<MVChangeset>& incoming, quint64 bytes, Error* error) {
    MVSessionApplyDelegate* applyDelegate = MVSession::sharedSession().applyDelegate();
    if (applyDelegate && !incoming.isEmpty())
        applyDelegate->willApplyChangesetsOfSize(bytes, [] {});
    MVChangesetApplier applier(m_db, m_manager->metaDb());
    applier.setConflictAuthority(m_authority);
    applier.setReplaceLocalData(m_replace);
    m_manager->resetChangesetApplicationCancel();
    applier.setCancelled(m_cancelled);
    // Progress counts changesets, while the delegate expects bytes, so the size is shared out
    // evenly: after 1 of 4 changesets of 1000 bytes in all, it is told 250. The check on `total`
    // keeps the division from a zero.
    applier.setProgress([this, applyDelegate, bytes](int done, int total) {
        if (m_progress)
            m_progress(done, total);
        if (applyDelegate && total > 0)
            applyDelegate->numberOfChangesetBytesApplied(bytes * quint64(done) / quint64(total));
    });
    // Cleared even when nothing will be applied, so that queueReplies cannot send the rows of an
    // earlier run.
    m_result = {};
    // The rows the applier writes come from the folder and must not be recorded as new changes of
    // this device. Recording is turned on again before any return.
    m_manager->setRecordingEnabled(false);
    const bool applied = incoming.isEmpty() && !m_replace ? true : applier.apply(incoming, &m_result, error);
    m_manager->setRecordingEnabled(true);
    // Comes before the failure check, so that a delegate told of the start is also told of the end
    // when the apply fails.
    if (applyDelegate && !incoming.isEmpty()) {
        applyDelegate->numberOfChangesetBytesApplied(bytes);
        applyDelegate->finishedApplyingChangeset();
    }
    if (!applied)
        return false;
    MVLogger::sharedLogger().addTextToLog(QStringLiteral("Applied %1 changesets (%2 seen before), %3 rows changed")
                                              .arg(m_result.applied)
                                              .arg(m_result.skipped)
                                              .arg(m_result.rowsChanged));
    if (m_result.rowsChanged > 0)
        NotificationCenter::defaultCenter().post(OLDatabaseMutatedOutsideOfModelNotification);
    return true;
}

bool MVSyncLocalChanges::queueReplies(bool wholeState, Error* error) {
    // Joining, merging and restoring leave this device's whole state to send: whatever the
    // queue held is part of it, and the change numbers stay in one unbroken line.
    if (wholeState)
        return m_manager->queueSnapshot(error);
    return m_manager->queueRows(m_result.resend, error);
}

// Failures here are logged and not returned: the run's work is already done by now.
void MVSyncLocalChanges::recordRun(const QString& folderId, int serviceType, const QString& accountName,
                                   qint64 appliedSequence, qint64 sentCsn, bool restore) {
    MVSessionMetaDb* meta = m_manager->metaDb();
    MVLogger& logger = MVLogger::sharedLogger();
    Error error;
    if (sentCsn > 0 && !meta->deleteQueuedThrough(sentCsn, &error))
        logger.addTextToLog(QStringLiteral("The sent changesets stay queued: %1").arg(error.toString()));
    MVSessionMetaDb::Remote remote;
    // A restore loads the stored record first, so that its localCsn survives the save below. Other
    // runs record the device's present change number.
    if (restore)
        meta->remote(folderId, &remote);
    else
        remote.localCsn = meta->localCsn();
    remote.folderId = folderId;
    remote.serviceType = serviceType;
    remote.accountName = accountName;
    remote.appliedSequence = appliedSequence;
    if (!meta->saveRemote(remote, &error))
        logger.addTextToLog(QStringLiteral("The remote could not be recorded: %1").arg(error.toString()));
    else
        NotificationCenter::defaultCenter().post(MVSessionRemotesDidChange);
}
