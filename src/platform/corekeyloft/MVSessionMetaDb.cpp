/*
 * Keeps the state that sync needs between runs in a separate encrypted SQLite file, reached
 * through one SealbaseManager. open has to succeed first: it unlocks or creates the file and
 * brings the schema up to date, and close drops the manager again. A change enters through
 * enqueueNext, which numbers and stores it; queued hands the stored changesets out in CSN order,
 * and deleteQueuedThrough removes them up to a given one. While the database is closed, reads give
 * an empty or neutral value and writes fail, except the full deletion, which counts as done.
 */
#include "platform/corekeyloft/MVSessionMetaDb.h"

#include "platform/sealbase/SealbaseManager.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

#include <openssl/rand.h>

namespace {
// Fixed-width UTC text with the largest unit first sorts as a string in time order, which ORDER BY
// last_sync_at in remotes relies on. Two calls within the same second give equal text.
QString now() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString MVSessionMetaDb::randomIdentifier() {
    // The buffer starts uninitialized because RAND_bytes fills it. On failure qFatal ends the
    // process, so an identifier made of leftover memory never gets out. The 16 bytes become 32 hex
    // characters.
    QByteArray raw(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        qFatal("no random bytes for an identifier");
    return QString::fromLatin1(raw.toHex());
}

MVSessionMetaDb::MVSessionMetaDb(QString path) : m_path(std::move(path)) {}

MVSessionMetaDb::~MVSessionMetaDb() {
    close();
}

// Starts from a clean state by closing whatever was open, so a second call replaces the manager.
// If unlocking or the schema step fails, m_db is reset and the other methods behave as for a
// closed database.
bool MVSessionMetaDb::open(const QString& password, int kdfIterations, Error* error) {
    close();
    m_db = std::make_unique<SealbaseManager>(m_path);
    m_db->setKdfIterations(kdfIterations);
    const QFileInfo info(m_path);
    bool opened = false;
    // An empty file counts as missing: zero bytes hold no database to unlock, so it goes down the
    // create path.
    if (info.isFile() && info.size() > 0) {
        opened = m_db->openKeyloftDatabaseWithPassword(password, error);
    } else {
        opened = m_db->createKeyloftDatabaseWithPassword(password, error);
    }
    if (!opened || !ensureSchema(error)) {
        m_db.reset();
        return false;
    }
    return true;
}

bool MVSessionMetaDb::isOpen() const {
    return m_db && m_db->isOpen();
}

// May be called repeatedly, and the destructor calls it too. The manager is freed here, so a
// pointer taken from database() must not be used afterwards.
void MVSessionMetaDb::close() {
    if (m_db)
        m_db->reallyCloseDatabase();
    m_db.reset();
}

bool MVSessionMetaDb::rekey(const QString& newPassword, Error* error) {
    if (!isOpen())
        return Error::set(
            error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("The sync data is not open.")));
    return m_db->rekeyDatabaseWithPassword(newPassword, error);
}

// Upgrades one version at a time. A new file reports version 0, gets the version 1 tables from
// createSchema and then the step to 2; a version 1 file takes only the second step; a version 2
// file is left alone. A further version needs its own step after these, and the early return for 2
// has to move with it.
bool MVSessionMetaDb::ensureSchema(Error* error) {
    if (m_db->schemaVersion() < 1 && !createSchema(error))
        return false;
    if (m_db->schemaVersion() >= 2)
        return true;
    // The column and the version number change in one transaction. If they could part, the next
    // open would either add local_csn twice, which SQLite rejects, or skip it for good.
    const bool ok = m_db->execute(QStringLiteral("BEGIN;"
                                                 "ALTER TABLE remotes ADD COLUMN local_csn INTEGER NOT NULL DEFAULT 0;"
                                                 "PRAGMA user_version = 2;"
                                                 "COMMIT;"),
                                  error);
    // A statement that fails midway leaves the BEGIN open, so it is rolled back before returning.
    if (!ok)
        m_db->rollbackTransaction();
    return ok;
}

// Creates the tables as they stood at version 1, so remotes has no local_csn here. Adding that
// column to this text would make the ALTER TABLE in ensureSchema fail on new files.
bool MVSessionMetaDb::createSchema(Error* error) {
    const bool ok = m_db->execute(
        QStringLiteral(
            "BEGIN;"
            "CREATE TABLE IF NOT EXISTS sync_key (id INTEGER PRIMARY KEY CHECK (id = 1), key BLOB NOT NULL, "
            "created_at TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS device (id INTEGER PRIMARY KEY CHECK (id = 1), device_id TEXT NOT NULL, "
            "next_csn INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS output_queue (csn INTEGER PRIMARY KEY, snapshot INTEGER NOT NULL, "
            "created_at TEXT NOT NULL, changeset BLOB NOT NULL);"
            "CREATE TABLE IF NOT EXISTS remotes (folder_id TEXT PRIMARY KEY, service_type INTEGER NOT NULL, "
            "account_name TEXT NOT NULL, applied_sequence INTEGER NOT NULL, last_sync_at TEXT);"
            "CREATE TABLE IF NOT EXISTS guid_aliases (alias TEXT PRIMARY KEY, survivor TEXT NOT NULL);"
            "PRAGMA user_version = 1;"
            "COMMIT;"),
        error);
    if (!ok)
        m_db->rollbackTransaction();
    return ok;
}

// Gives an empty array both when the database is closed and when no key is stored; callers that
// need to tell these apart must ask isOpen.
QByteArray MVSessionMetaDb::syncKey() const {
    if (!isOpen())
        return {};
    return m_db->scalar(QStringLiteral("SELECT key FROM sync_key WHERE id = 1;")).toByteArray();
}

bool MVSessionMetaDb::setSyncKey(const QByteArray& key, Error* error) {
    if (!isOpen())
        return Error::set(
            error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("The sync data is not open.")));
    // The table holds a single row with id 1, so a second key overwrites the first. An existing
    // device row is kept by ensureDevice, so replacing the key changes neither the device id nor
    // the CSN count.
    return m_db->execute(
               QStringLiteral("INSERT INTO sync_key (id, key, created_at) VALUES (1, ?, ?) "
                              "ON CONFLICT(id) DO UPDATE SET key = excluded.key, created_at = excluded.created_at;"),
               {key, now()}, error) &&
           ensureDevice(error);
}

// Clears the five tables together or not at all. With the device row gone, the next ensureDevice
// makes a new id and numbering starts again at 1.
bool MVSessionMetaDb::deleteSyncKeyRemotesAndQueue(Error* error) {
    if (!isOpen())
        return true;
    const bool ok =
        m_db->execute(QStringLiteral("BEGIN; DELETE FROM sync_key; DELETE FROM remotes; DELETE FROM output_queue;"
                                     "DELETE FROM device; DELETE FROM guid_aliases; COMMIT;"),
                      error);
    if (!ok)
        m_db->rollbackTransaction();
    return ok;
}

// Creates the device row on first need, with 1 as the first CSN to hand out. It uses m_db
// directly, so callers check isOpen first.
bool MVSessionMetaDb::ensureDevice(Error* error) {
    if (m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM device;")).toInt() > 0)
        return true;
    return m_db->execute(QStringLiteral("INSERT INTO device (id, device_id, next_csn) VALUES (1, ?, 1);"),
                         {randomIdentifier()}, error);
}

QString MVSessionMetaDb::deviceId() {
    if (!isOpen() || !ensureDevice(nullptr))
        return {};
    return m_db->scalar(QStringLiteral("SELECT device_id FROM device WHERE id = 1;")).toString();
}

// With next_csn at 5, the device row moves to 6, the changeset is stored under 5 and 5 is
// returned. Because both writes share a transaction, a failure uses up no number and leaves no
// gap.
qint64 MVSessionMetaDb::enqueueNext(bool snapshot, const std::function<QByteArray(qint64)>& encode, Error* error) {
    if (!isOpen() || !ensureDevice(error))
        return 0;
    qint64 csn = 0;
    // The lambda captures by reference and csn is returned right after, so this depends on inQueue
    // finishing the block before it comes back.
    m_db->inQueue([&](SealbaseManager* db) {
        if (!db->beginTransaction(error))
            return;
        csn = db->scalar(QStringLiteral("SELECT next_csn FROM device WHERE id = 1;"), {}, error).toLongLong();
        // A failed read converts to 0, which stops the chain, since valid numbers start at 1.
        // encode runs only after the counter update has succeeded, and while the transaction is
        // still open.
        const bool ok = csn > 0 &&
                        db->execute(QStringLiteral("UPDATE device SET next_csn = ? WHERE id = 1;"), {csn + 1}, error) &&
                        db->execute(QStringLiteral("INSERT INTO output_queue (csn, snapshot, created_at, changeset) "
                                                   "VALUES (?, ?, ?, ?);"),
                                    {csn, snapshot ? 1 : 0, now(), encode(csn)}, error) &&
                        db->commitTransaction(error);
        if (!ok) {
            db->rollbackTransaction();
            csn = 0;
        }
    });
    return csn;
}

QList<MVSessionMetaDb::Queued> MVSessionMetaDb::queued() const {
    QList<Queued> out;
    if (!isOpen())
        return out;
    for (const auto& row :
         m_db->rowsFor(QStringLiteral("SELECT csn, snapshot, changeset FROM output_queue ORDER BY csn;")))
        out << Queued{row.value(QStringLiteral("csn")).toLongLong(), row.value(QStringLiteral("snapshot")).toInt() != 0,
                      row.value(QStringLiteral("changeset")).toByteArray()};
    return out;
}

int MVSessionMetaDb::numberOfChangesetsInOutputQ() const {
    return isOpen() ? m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM output_queue;")).toInt() : 0;
}

// The bound is inclusive: with 3, 4 and 5 queued, passing 4 leaves 5. Changesets queued after the
// caller read the list have higher numbers and so stay.
bool MVSessionMetaDb::deleteQueuedThrough(qint64 csn, Error* error) {
    return isOpen() && m_db->execute(QStringLiteral("DELETE FROM output_queue WHERE csn <= ?;"), {csn}, error);
}

// Leaves the device row alone, so later changesets continue the numbering instead of reusing old
// CSNs.
bool MVSessionMetaDb::clearQueue(Error* error) {
    return isOpen() && m_db->execute(QStringLiteral("DELETE FROM output_queue;"), {}, error);
}

namespace {
// Shared by both remote queries and read back by name in remoteFrom. A new column has to be added
// here, in remoteFrom and in the separate list inside saveRemote.
const QString RemoteColumns =
    QStringLiteral("folder_id, service_type, account_name, applied_sequence, local_csn, last_sync_at");

MVSessionMetaDb::Remote remoteFrom(const SqlRow& row) {
    MVSessionMetaDb::Remote r;
    r.folderId = row.value(QStringLiteral("folder_id")).toString();
    r.serviceType = row.value(QStringLiteral("service_type")).toInt();
    r.accountName = row.value(QStringLiteral("account_name")).toString();
    r.appliedSequence = row.value(QStringLiteral("applied_sequence")).toLongLong();
    r.localCsn = row.value(QStringLiteral("local_csn")).toLongLong();
    r.lastSyncAt = row.value(QStringLiteral("last_sync_at")).toString();
    return r;
}
} // namespace

// The output pointer may be null when only the existence of the remote matters. It is left
// untouched when the result is false.
bool MVSessionMetaDb::remote(const QString& folderId, Remote* remote) const {
    if (!isOpen())
        return false;
    const SqlRows rows =
        m_db->rowsFor(QStringLiteral("SELECT %1 FROM remotes WHERE folder_id = ?;").arg(RemoteColumns), {folderId});
    if (rows.isEmpty())
        return false;
    if (remote)
        *remote = remoteFrom(rows.first());
    return true;
}

// The remote synced longest ago comes first.
QList<MVSessionMetaDb::Remote> MVSessionMetaDb::remotes() const {
    QList<Remote> out;
    if (!isOpen())
        return out;
    for (const auto& row :
         m_db->rowsFor(QStringLiteral("SELECT %1 FROM remotes ORDER BY last_sync_at;").arg(RemoteColumns)))
        out << remoteFrom(row);
    return out;
}

bool MVSessionMetaDb::deleteRemote(const QString& folderId, Error* error) {
    return isOpen() && m_db->execute(QStringLiteral("DELETE FROM remotes WHERE folder_id = ?;"), {folderId}, error);
}

// next_csn is the number to be given out next, so the latest used is one less: 5 gives 4, and 1
// gives 0. Unlike deviceId, this does not create a missing device row but answers 0.
qint64 MVSessionMetaDb::localCsn() const {
    if (!isOpen())
        return 0;
    const QVariant next = m_db->scalar(QStringLiteral("SELECT next_csn FROM device WHERE id = 1;"));
    return next.isValid() && !next.isNull() ? std::max<qint64>(next.toLongLong() - 1, 0) : 0;
}

// Inserts or updates by folder_id. The lastSyncAt in the argument is ignored, and the current time
// is stored instead.
bool MVSessionMetaDb::saveRemote(const Remote& r, Error* error) {
    return isOpen() &&
           m_db->execute(QStringLiteral("INSERT INTO remotes (folder_id, service_type, account_name, applied_sequence, "
                                        "local_csn, last_sync_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT(folder_id) DO "
                                        "UPDATE SET service_type = excluded.service_type, account_name = "
                                        "excluded.account_name, applied_sequence = excluded.applied_sequence, "
                                        "local_csn = excluded.local_csn, last_sync_at = excluded.last_sync_at;"),
                         {r.folderId, r.serviceType, r.accountName, r.appliedSequence, r.localCsn, now()}, error);
}

// Looks up one step only: with A to B and B to C stored, A gives B.
QString MVSessionMetaDb::aliasFor(const QString& guid) const {
    if (!isOpen())
        return guid;
    const QVariant v = m_db->scalar(QStringLiteral("SELECT survivor FROM guid_aliases WHERE alias = ?;"), {guid});
    return v.isValid() && !v.isNull() ? v.toString() : guid;
}

// An alias has one survivor, so adding it again replaces the earlier one.
bool MVSessionMetaDb::addAlias(const QString& alias, const QString& survivor, Error* error) {
    return isOpen() &&
           m_db->execute(QStringLiteral("INSERT OR REPLACE INTO guid_aliases (alias, survivor) VALUES (?, ?);"),
                         {alias, survivor}, error);
}

QHash<QString, QString> MVSessionMetaDb::aliases() const {
    QHash<QString, QString> out;
    if (!isOpen())
        return out;
    for (const auto& row : m_db->rowsFor(QStringLiteral("SELECT alias, survivor FROM guid_aliases;")))
        out.insert(row.value(QStringLiteral("alias")).toString(), row.value(QStringLiteral("survivor")).toString());
    return out;
}
