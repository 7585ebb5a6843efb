#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVChangeset.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

class MVSessionMetaDb;
class SealbaseManager;

// Applies changesets that came from other devices to the main database, all of them in one
// transaction: a failure, a refusal or a cancel rolls everything back.
//
// Order: every origin's changesets carry its CSNs. A changeset at or below the last CSN
// applied from its origin was applied before and is skipped (applying twice changes
// nothing); a snapshot above it is taken; any other changeset must follow the last one
// exactly, else the whole apply is refused. The last CSN of each origin is kept in the main
// database itself (preferences, scope "MVSessionAppliedCSN"), committed with the changes.
//
// Conflicts (the row exists here and differs):
//   - the newer `updated_at` wins;
//   - equal stamps: authority 2 takes the incoming row, authority 1 keeps this device's row and
//     stamps it anew so that it wins on the other side too; 0 takes the greater of the two
//     rows in a fixed order, which every device computes alike;
//   - a delete against a row edited after the delete's moment keeps the edit; a kept entry
//     keeps its fields and attachments, and is sent again whole (resend).
// Labels (types) made on two devices under one name merge into the smaller GUID; the other
// GUID becomes an alias of it (kept in the metadata database) for rows that still name it.
class MVChangesetApplier {
public:
    struct Result {
        int applied = 0; // changesets applied
        int skipped = 0; // changesets applied before
        int rowsChanged = 0;
        // Rows to send again after the apply (table index, guid).
        QList<QPair<int, QString>> resend;
    };
    using Cancelled = std::function<bool()>;
    using Progress = std::function<void(int done, int total)>;

    MVChangesetApplier(SealbaseManager* database, MVSessionMetaDb* meta);

    void setConflictAuthority(int authority) { m_authority = authority; }
    // Restore: the synced tables and the applied CSNs are emptied first, in the same
    // transaction, so the database ends as the changesets make it.
    void setReplaceLocalData(bool replace) { m_replace = replace; }
    void setCancelled(Cancelled cancelled) { m_cancelled = std::move(cancelled); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    bool apply(const QList<MVChangeset>& changesets, Result* result, Error* error);

    static qint64 appliedCsn(SealbaseManager* database, const QString& origin);
    static const QString AppliedCsnScope;

private:
    struct Impl;
    SealbaseManager* m_db;
    MVSessionMetaDb* m_meta;
    int m_authority = 0;
    bool m_replace = false;
    Cancelled m_cancelled;
    Progress m_progress;
};

// Error domain and codes of the sync engine's own failures (the transports' codes are
// their own).
inline const QString MVSessionSyncErrorDomain = QStringLiteral("MVSessionSyncErrorDomain");
enum MVSessionSyncErrorCode {
    MVSessionSyncErrorApplyFailed = 30,
    MVSessionSyncErrorOutOfOrder = 31,
    MVSessionSyncErrorCanceled = 32,
    MVSessionSyncErrorRecordingFailed = 33,
};
