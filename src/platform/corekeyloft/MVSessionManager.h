#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVChangeset.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class MVChangeRecorder;
class MVSession;
class MVSessionMetaDb;
class SealbaseManager;

// Another copy of the database that this one syncs with, as the sync information lists it.
struct MVSessionRemote {
    QString name;         // the service
    QString identifier;   // the account or folder
    QString UUID;         // the remote's identifier
    qint64 localCSN = 0;  // the last of this device's changes the remote holds
    qint64 remoteCSN = 0; // the remote's own sequence this device has applied
    QString localizedUpdatedAtString;
};

// The local sync bookkeeping of one database: the sealed metadata database (sync key,
// device id, CSNs, output queue, remotes) and the recording of the session's changes.
// The document opens the metadata with the master password at unlock (openMetaDb), re-seals
// it when the password changes (rekeyMetaDb) and closes it at the lock (closeMetaDb).
// Every member may be called from any thread.
class MVSessionManager {
public:
    explicit MVSessionManager(SealbaseManager* manager, MVSession* session = nullptr);
    ~MVSessionManager();

    SealbaseManager* sealbaseManager() const { return m_manager; }

    // The application's wiring. At unlock: the shared session's manager for `database`
    // (made when missing or for another database) opens its metadata with the database's
    // cached master password, and the shared session records through it. At lock: the
    // metadata is closed and its keys wiped. After a password change: the metadata is
    // sealed under the new password.
    static std::shared_ptr<MVSessionManager> openForSharedSession(SealbaseManager* database);
    static void closeForSharedSession();
    static void rekeyForSharedSession(const QString& newMasterPassword);

    // The metadata database lives beside the main one: "<database file>-sync".
    static QString metaDbPathFor(const QString& databasePath);
    QString keyloftMetaDbURL() const;
    bool openMetaDb(const QString& masterPassword, Error* error = nullptr);
    bool rekeyMetaDb(const QString& newMasterPassword, Error* error = nullptr);
    void closeMetaDb();
    bool isMetaDbOpen() const;
    // Null while closed. Callers must not keep it past closeMetaDb.
    MVSessionMetaDb* metaDb() const;

    // 32 bytes from the system's cryptographic generator (empty when it fails).
    static QByteArray generateSyncKey();
    QByteArray getSyncKey() const;
    bool syncKeyExists() const { return getSyncKey().size() == 32; }
    // Stores the key (exactly 32 bytes) and starts recording when a session runs.
    bool setSyncKey(const QByteArray& key, Error* error = nullptr);
    // Removes the key, the remotes, the output queue and the device id together.
    bool deleteSyncKeyChangesetRemotesAndChangesetDb(Error* error = nullptr);
    // The Keyloft Cloud account name and user id stored with this database (empty when none
    // or while it is locked); deleteSyncUsername forgets both.
    QString getSyncUsername() const;
    bool setSyncUsername(const QString& name);
    bool deleteSyncUsername();
    QString getKeyloftCloudUserId() const;
    bool setKeyloftCloudUserId(const QString& userId);
    // True while the session is attached to the database (started and not detached).
    bool sessionRunning() const;

    // Recording. start: when a session starts (only with a sync key); record: when it ends,
    // the changes become one changeset in the output queue under the next CSN; stop: before
    // the connection goes (lock, rekey, restore).
    void startRecording();
    bool recordSession(Error* error = nullptr);
    void stopRecording();
    bool isRecording() const;
    void setRecordingEnabled(bool enabled);

    // The remotes, oldest sync first; empty while the metadata is closed.
    QList<MVSessionRemote> getSyncServicesInfo() const;
    bool setupChangesetDbAndAttach() const { return isMetaDbOpen(); }
    qint64 getLocalCSNFromChangesetQueue() const;
    // Forgets the local record of a remote; the remote itself is untouched.
    bool deleteChangesetRemoteRowForUuid(const QString& uuid, Error* error = nullptr);

    int numberOfChangesetsInOutputQ() const;
    // Empties the queue and queues this device's whole state as one snapshot changeset (a
    // mark in the queue; the rows are read when it is sent).
    bool queueSnapshot(Error* error = nullptr);
    // What the queue holds, ready to send: the changesets in CSN order, or, when the queue
    // holds a snapshot mark, one snapshot of the database as it stands now under the queue's
    // last CSN (it covers every change queued before and after the mark).
    bool outgoingChangesets(QList<MVChangeset>* changesets, Error* error = nullptr);
    // Queues the rows (table index, guid) as they stand now.
    bool queueRows(const QList<QPair<int, QString>>& rows, Error* error = nullptr);

    // Asks the application of incoming changesets under way to stop; its run ends as canceled
    // with nothing applied. A new application starts uncanceled.
    void cancelChangesetApplication() { m_cancelApplication = true; }
    bool changesetApplicationCanceled() const { return m_cancelApplication; }
    void resetChangesetApplicationCancel() { m_cancelApplication = false; }

private:
    bool enqueueRecords(const QList<MVChangeRecord>& records, bool snapshot, Error* error);

    SealbaseManager* m_manager;
    MVSession* m_session;
    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<MVSessionMetaDb> m_meta;
    std::unique_ptr<MVChangeRecorder> m_recorder;
    std::atomic<bool> m_cancelApplication{false};
};
