#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class SealbaseManager;

// The local sync bookkeeping of one database, in a file of its own sealed like the main
// database (same master password, same page encryption): the sync key, this device's id
// and next change sequence number (CSN), the output queue of changesets not yet sent, and
// the remotes this device has synced with. Opened with the master password at unlock,
// re-sealed by a password change, closed (keys wiped) by the lock.
//
// Schema (PRAGMA user_version 2):
//   sync_key (id INTEGER PRIMARY KEY CHECK (id = 1), key BLOB NOT NULL, created_at TEXT NOT NULL)
//   device   (id INTEGER PRIMARY KEY CHECK (id = 1), device_id TEXT NOT NULL, next_csn INTEGER NOT NULL)
//   output_queue (csn INTEGER PRIMARY KEY, snapshot INTEGER NOT NULL, created_at TEXT NOT NULL,
//                 changeset BLOB NOT NULL)        -- MVChangesetCodec of one changeset; a snapshot
//                 row is a mark with an empty blob: the whole database is read when it is sent
//   remotes  (folder_id TEXT PRIMARY KEY, service_type INTEGER NOT NULL, account_name TEXT NOT NULL,
//             applied_sequence INTEGER NOT NULL, last_sync_at TEXT,
//             local_csn INTEGER NOT NULL DEFAULT 0)  -- version 2: this device's CSN the remote holds
//   guid_aliases (alias TEXT PRIMARY KEY, survivor TEXT NOT NULL)  -- labels merged by name
class MVSessionMetaDb {
public:
    struct Remote {
        Remote() = default;
        Remote(QString folder, int type, QString account, qint64 applied, qint64 local = 0)
            : folderId(std::move(folder)), serviceType(type), accountName(std::move(account)), appliedSequence(applied),
              localCsn(local) {}
        QString folderId;
        int serviceType = 0;
        QString accountName;
        qint64 appliedSequence = 0;
        qint64 localCsn = 0; // the last of this device's changesets the remote holds
        QString lastSyncAt;  // UTC, "yyyy-MM-dd HH:mm:ss"; set by saveRemote
    };
    struct Queued {
        qint64 csn = 0;
        bool snapshot = false; // a mark: the whole database, read when it is sent
        QByteArray changeset;
    };

    explicit MVSessionMetaDb(QString path);
    ~MVSessionMetaDb();

    QString path() const { return m_path; }
    // Opens the file (creating it when missing) under the master password.
    bool open(const QString& password, int kdfIterations, Error* error = nullptr);
    bool isOpen() const;
    void close(); // wipes the keys
    bool rekey(const QString& newPassword, Error* error = nullptr);

    QByteArray syncKey() const;
    bool setSyncKey(const QByteArray& key, Error* error = nullptr);
    // Removes the key, the remotes, the queue and this device's id together.
    bool deleteSyncKeyRemotesAndQueue(Error* error = nullptr);

    QString deviceId();
    // 16 random bytes in hex: device and folder identifiers.
    static QString randomIdentifier();
    // Takes the next CSN and queues the changeset `encode` makes for it, in one transaction
    // (one commit per ended session). Answers the CSN, 0 on failure.
    qint64 enqueueNext(bool snapshot, const std::function<QByteArray(qint64 csn)>& encode, Error* error = nullptr);
    QList<Queued> queued() const;
    int numberOfChangesetsInOutputQ() const;
    bool deleteQueuedThrough(qint64 csn, Error* error = nullptr);
    bool clearQueue(Error* error = nullptr);

    bool remote(const QString& folderId, Remote* remote) const;
    bool saveRemote(const Remote& remote, Error* error = nullptr);
    QList<Remote> remotes() const;
    bool deleteRemote(const QString& folderId, Error* error = nullptr);
    // The CSN of this device's latest changeset (0 before the first).
    qint64 localCsn() const;

    QString aliasFor(const QString& guid) const; // the surviving guid, or `guid`
    QHash<QString, QString> aliases() const;     // alias -> survivor
    bool addAlias(const QString& alias, const QString& survivor, Error* error = nullptr);

    SealbaseManager* database() const { return m_db.get(); }

private:
    bool ensureSchema(Error* error);
    bool createSchema(Error* error);
    bool ensureDevice(Error* error);

    QString m_path;
    std::unique_ptr<SealbaseManager> m_db;
};
