#pragma once

#include "platform/corekeyloft/MVChangeset.h"
#include "platform/corekeyloft/MVChangesetApplier.h"
#include "platform/foundation/Error.h"

#include <QList>

#include <functional>
#include <memory>

class MVSessionManager;
class SealbaseManager;

// This device's side of a sync run, in its session manager's queue and metadata database:
// queues what a first sync sends; applies the changesets the run fetched to the database
// (with the session's change recording off meanwhile and the session's apply delegate told
// the size and progress) and queues what this device must send back; and at the end drops
// the sent changesets from the queue and records the remote.
class MVSyncLocalChanges {
public:
    explicit MVSyncLocalChanges(std::shared_ptr<MVSessionManager> manager, SealbaseManager* database = nullptr);

    // A first sync: queues this device's whole state and gives it as the changesets to send.
    bool queueFirstSync(QList<MVChangeset>* outgoing, Error* error);

    void setConflictAuthority(int authority) { m_authority = authority; }
    // Restore: the database ends as the fetched changesets make it.
    void setReplaceLocalData(bool replace) { m_replace = replace; }
    // Asked between changesets; true stops the apply (its error is MVSessionSyncErrorCanceled).
    void setCancelled(MVChangesetApplier::Cancelled cancelled) { m_cancelled = std::move(cancelled); }
    // Told after each changeset applied (done, total), inside the apply's transaction.
    void setProgress(MVChangesetApplier::Progress progress) { m_progress = std::move(progress); }

    // Applies `incoming` (`bytes` as fetched). With nothing fetched only a restore applies
    // (it empties the synced tables).
    bool apply(const QList<MVChangeset>& incoming, quint64 bytes, Error* error);
    // Queues this device's whole state (`wholeState`) or only the rows the apply left to
    // send again.
    bool queueReplies(bool wholeState, Error* error);
    // The end of a run: the queue keeps only what was not sent (through `sentCsn`; 0 when
    // nothing was sent) and the remote's folder is recorded as applied through
    // `appliedSequence`. A restore sends nothing: the remote keeps what it held of this device.
    void recordRun(const QString& folderId, int serviceType, const QString& accountName, qint64 appliedSequence,
                   qint64 sentCsn, bool restore);

private:
    std::shared_ptr<MVSessionManager> m_manager;
    SealbaseManager* m_db;
    int m_authority = 0;
    bool m_replace = false;
    MVChangesetApplier::Cancelled m_cancelled;
    MVChangesetApplier::Progress m_progress;
    MVChangesetApplier::Result m_result;
};
