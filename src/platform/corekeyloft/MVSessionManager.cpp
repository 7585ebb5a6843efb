/*
 * Ties a database to its sync metadata: a recorder collects the changes made on the database's
 * connection, and the metadata database keeps the sync key and the queue of encoded changesets.
 * Unlock opens the metadata and gives the shared session an engine; from then on a session start
 * begins recording and its end queues what was recorded, which outgoingChangesets later turns into
 * changesets to send. Recording needs open metadata holding a 32-byte key, so that has to come
 * first. Recorder and metadata share one mutex, recursive because locked methods call other
 * locking ones.
 */
#include "platform/corekeyloft/MVSessionManager.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVChangeRecorder.h"
#include "platform/corekeyloft/MVChangeset.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionEngine.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <openssl/rand.h>

// Both pointers are borrowed, so the database and the session must outlive their use here. A null
// `session` makes sessionRunning ask the shared one.
MVSessionManager::MVSessionManager(SealbaseManager* manager, MVSession* session)
    : m_manager(manager), m_session(session), m_recorder(std::make_unique<MVChangeRecorder>()) {}

MVSessionManager::~MVSessionManager() {
    stopRecording();
    closeMetaDb();
}

std::shared_ptr<MVSessionManager> MVSessionManager::openForSharedSession(SealbaseManager* database) {
    MVSession& session = MVSession::sharedSession();
    std::shared_ptr<MVSessionManager> manager = session.sessionClient().sessionManager();
    // A manager stays bound to one database, so another database gets a new manager, while a
    // repeated call for the same one keeps the manager and any metadata it has open.
    if (!manager || manager->sealbaseManager() != database) {
        manager = std::make_shared<MVSessionManager>(database, &session);
        session.sessionClient().setSessionManager(manager);
    }
    if (!manager->isMetaDbOpen()) {
        QString password = database->cachedPassword().toString();
        Error error;
        if (!manager->openMetaDb(password, &error))
            qCWarning(lcCore).noquote() << "The sync data cannot be opened:" << error.toString();
        wipeString(password);
    }
    // The engine is installed even when the metadata did not open: startRecording then returns
    // without recording and recordSession reports success, so sessions still start and end.
    session.setEngine(std::make_shared<MVSyncSessionEngine>(manager));
    return manager;
}

void MVSessionManager::closeForSharedSession() {
    // The closed manager stays with the session client, so unlocking the same database reopens it
    // through openForSharedSession.
    if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager()) {
        manager->stopRecording();
        manager->closeMetaDb();
    }
}

void MVSessionManager::rekeyForSharedSession(const QString& newMasterPassword) {
    if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager()) {
        Error error;
        if (!manager->rekeyMetaDb(newMasterPassword, &error))
            qCWarning(lcCore).noquote() << "The sync data was not sealed under the new password:" << error.toString();
    }
}

QString MVSessionManager::metaDbPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral("-sync");
}

QString MVSessionManager::keyloftMetaDbURL() const {
    return m_manager ? metaDbPathFor(m_manager->databasePath()) : QString();
}

bool MVSessionManager::openMetaDb(const QString& masterPassword, Error* error) {
    std::lock_guard lock(m_mutex);
    if (!m_manager)
        return Error::set(error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("No database")));
    // The metadata is opened in a local first and moved into m_meta on success, so a failed open
    // leaves whatever was there before. It is given the main database's KDF iteration count.
    auto meta = std::make_unique<MVSessionMetaDb>(keyloftMetaDbURL());
    if (!meta->open(masterPassword, m_manager->kdfIterations(), error))
        return false;
    m_meta = std::move(meta);
    return true;
}

bool MVSessionManager::rekeyMetaDb(const QString& newMasterPassword, Error* error) {
    std::lock_guard lock(m_mutex);
    if (!m_meta)
        return true; // nothing sealed yet: it is made under the new password at the next unlock
    return m_meta->rekey(newMasterPassword, error);
}

void MVSessionManager::closeMetaDb() {
    std::lock_guard lock(m_mutex);
    if (m_meta)
        m_meta->close();
    m_meta.reset();
}

bool MVSessionManager::isMetaDbOpen() const {
    std::lock_guard lock(m_mutex);
    return m_meta && m_meta->isOpen();
}

MVSessionMetaDb* MVSessionManager::metaDb() const {
    // The lock covers reading the pointer, not what the caller does with it afterwards.
    std::lock_guard lock(m_mutex);
    return m_meta.get();
}

QByteArray MVSessionManager::generateSyncKey() {
    QByteArray key(32, Qt::Uninitialized);
    // The buffer starts uninitialised, so on failure it is dropped: an empty array fails the
    // 32-byte test in setSyncKey instead of being stored as a key.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(key.size())) != 1)
        return {};
    return key;
}

QByteArray MVSessionManager::getSyncKey() const {
    std::lock_guard lock(m_mutex);
    return m_meta ? m_meta->syncKey() : QByteArray();
}

bool MVSessionManager::setSyncKey(const QByteArray& key, Error* error) {
    std::lock_guard lock(m_mutex);
    if (key.size() != 32)
        return Error::set(error,
                          Error(MVSessionClientErrorDomain, MVSessionClientErrorNoSyncKey,
                                QStringLiteral("No Sync Key present"), QStringLiteral("Sync Key needed to sync")));
    if (!m_meta)
        return Error::set(
            error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("The sync data is not open.")));
    if (!m_meta->setSyncKey(key, error))
        return false;
    // A session that began without a key was turned away by startRecording, so recording starts
    // now and misses the session's earlier changes. When a key is merely replaced, a recording in
    // progress goes on untouched.
    if (sessionRunning())
        startRecording();
    return true;
}

bool MVSessionManager::deleteSyncKeyChangesetRemotesAndChangesetDb(Error* error) {
    std::lock_guard lock(m_mutex);
    // The recorder goes first, so the open session's changes are not queued again after the queue
    // is emptied. With no metadata open, this is the whole effect and the answer is true.
    m_recorder->stop();
    return !m_meta || m_meta->deleteSyncKeyRemotesAndQueue(error);
}

// The cloud identity lives in `preferences` rows of the main database (never synced).
namespace {
const QString CloudIdentityScope = QStringLiteral("MVKeyloftCloud");
const QString SyncUsernameName = QStringLiteral("MVSyncUsernameKey");
const QString CloudUserIdName = QStringLiteral("MVKeyloftCloudUserIdKey");

QString identityValue(SealbaseManager* manager, const QString& name) {
    if (!manager || !manager->isDatabaseUnlocked())
        return {};
    return manager
        ->scalar(QStringLiteral("SELECT value FROM preferences WHERE scope = ? AND name = ? LIMIT 1;"),
                 {CloudIdentityScope, name})
        .toString();
}

bool setIdentityValue(SealbaseManager* manager, const QString& name, const QString& value) {
    if (!manager || !manager->isDatabaseUnlocked())
        return false;
    // Replacing is delete then insert, which leaves one row per scope and name. An empty value
    // stops after the delete, which is what deleteSyncUsername relies on. The new id is 16 random
    // bytes written as 32 lowercase hex digits.
    if (!manager->execute(QStringLiteral("DELETE FROM preferences WHERE scope = ? AND name = ?;"),
                          {CloudIdentityScope, name}))
        return false;
    return value.isEmpty() || manager->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) "
                                                              "VALUES (lower(hex(randomblob(16))), ?, ?, ?);"),
                                               {CloudIdentityScope, name, value});
}
} // namespace

QString MVSessionManager::getSyncUsername() const {
    return identityValue(m_manager, SyncUsernameName);
}

bool MVSessionManager::setSyncUsername(const QString& name) {
    return setIdentityValue(m_manager, SyncUsernameName, name);
}

bool MVSessionManager::deleteSyncUsername() {
    return setIdentityValue(m_manager, SyncUsernameName, {}) && setIdentityValue(m_manager, CloudUserIdName, {});
}

QString MVSessionManager::getKeyloftCloudUserId() const {
    return identityValue(m_manager, CloudUserIdName);
}

bool MVSessionManager::setKeyloftCloudUserId(const QString& userId) {
    return setIdentityValue(m_manager, CloudUserIdName, userId);
}

bool MVSessionManager::sessionRunning() const {
    return (m_session ? *m_session : MVSession::sharedSession()).isSessionRunning();
}

void MVSessionManager::startRecording() {
    std::lock_guard lock(m_mutex);
    // Meeting one of these conditions is not an error: a session without a sync key runs
    // unrecorded, and a second start does not disturb a recording in progress.
    if (!m_manager || !m_meta || m_meta->syncKey().size() != 32 || m_recorder->isRecording())
        return;
    if (!m_recorder->start(m_manager->handle()))
        qCWarning(lcCore) << "The session's changes cannot be recorded";
}

bool MVSessionManager::recordSession(Error* error) {
    std::lock_guard lock(m_mutex);
    if (!m_recorder->isRecording())
        return true;
    if (!m_manager || m_recorder->connection() != m_manager->handle()) {
        // The connection was replaced under the recording: nothing of it can be read.
        m_recorder->stop();
        return Error::set(error, Error(MVSessionErrorDomain, 0, QStringLiteral("The session's changes were lost")));
    }
    QList<MVChangeRecord> records;
    if (!m_recorder->take(&records))
        return Error::set(error,
                          Error(MVSessionErrorDomain, 0, QStringLiteral("The session's changes cannot be read")));
    // An empty changeset would use up a CSN for nothing, so a session without changes queues none.
    if (records.isEmpty())
        return true;
    return enqueueRecords(records, false, error);
}

bool MVSessionManager::enqueueRecords(const QList<MVChangeRecord>& records, bool snapshot, Error* error) {
    if (!m_meta)
        return Error::set(
            error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("The sync data is not open.")));
    MVChangeset cs;
    cs.origin = m_meta->deviceId();
    cs.snapshot = snapshot;
    cs.records = records;
    // The CSN is known only inside enqueueNext, so encoding happens in the callback: if it hands
    // over 8, the encoded changeset carries 8 as well. A result of zero or less is reported as
    // failure.
    return m_meta->enqueueNext(
               snapshot,
               [&](qint64 csn) {
                   cs.csn = csn;
                   return MVChangesetCodec::encode({cs});
               },
               error) > 0;
}

void MVSessionManager::stopRecording() {
    std::lock_guard lock(m_mutex);
    // Changes still held by the recorder are not queued here; detach calls recordSession first
    // when they must be kept.
    m_recorder->stop();
}

bool MVSessionManager::isRecording() const {
    std::lock_guard lock(m_mutex);
    return m_recorder->isRecording();
}

void MVSessionManager::setRecordingEnabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_recorder->setEnabled(enabled);
}

namespace {
QString serviceName(int serviceType) {
    switch (serviceType) {
    case 0:
        return QStringLiteral("Keyloft Cloud");
    case 1:
        return QStringLiteral("Desktop WiFi");
    case 2:
        return QStringLiteral("Dropbox");
    case 3:
        return QStringLiteral("Google Drive");
    case 4:
        return QStringLiteral("Local Folder");
    default:
        return QStringLiteral("Sync");
    }
}
} // namespace

QList<MVSessionRemote> MVSessionManager::getSyncServicesInfo() const {
    std::lock_guard lock(m_mutex);
    QList<MVSessionRemote> out;
    if (!m_meta)
        return out;
    const QLocale locale;
    for (const MVSessionMetaDb::Remote& r : m_meta->remotes()) {
        // The stored text has no zone, so it is parsed as local time and then relabelled as UTC
        // without moving the clock. 12:00:00 thus becomes 12:00:00 UTC and shows as 14:00 for a
        // user at UTC+2; without the relabelling it would show as 12:00. Text that does not parse
        // gives an empty string.
        QDateTime at = QDateTime::fromString(r.lastSyncAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        at.setTimeZone(QTimeZone::utc());
        out << MVSessionRemote{serviceName(r.serviceType),
                               r.accountName,
                               r.folderId,
                               r.localCsn,
                               r.appliedSequence,
                               at.isValid() ? locale.toString(at.toLocalTime(), QLocale::ShortFormat) : QString()};
    }
    return out;
}

qint64 MVSessionManager::getLocalCSNFromChangesetQueue() const {
    std::lock_guard lock(m_mutex);
    return m_meta ? m_meta->localCsn() : 0;
}

bool MVSessionManager::deleteChangesetRemoteRowForUuid(const QString& uuid, Error* error) {
    std::lock_guard lock(m_mutex);
    return m_meta && m_meta->deleteRemote(uuid, error);
}

int MVSessionManager::numberOfChangesetsInOutputQ() const {
    std::lock_guard lock(m_mutex);
    return m_meta ? m_meta->numberOfChangesetsInOutputQ() : 0;
}

bool MVSessionManager::queueSnapshot(Error* error) {
    std::lock_guard lock(m_mutex);
    if (!m_manager || !m_manager->handle())
        return Error::set(
            error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("The database is not open.")));
    // What the recording holds is part of the snapshot: take it so it is not sent twice.
    if (m_recorder->isRecording()) {
        QList<MVChangeRecord> ignored;
        m_recorder->take(&ignored);
    }
    // Clearing comes before queueing, or the new mark would be deleted with the rest. Entries 5, 6
    // and 7 are thus replaced by one mark.
    if (!m_meta || !m_meta->clearQueue(error))
        return false;
    return enqueueRecords({}, true, error);
}

bool MVSessionManager::outgoingChangesets(QList<MVChangeset>* changesets, Error* error) {
    std::lock_guard lock(m_mutex);
    changesets->clear();
    if (!m_meta)
        return Error::set(
            error, Error(SealbaseErrorDomain, SealbaseErrorNotOpen, QStringLiteral("The sync data is not open.")));
    const QList<MVSessionMetaDb::Queued> queued = m_meta->queued();
    const bool snapshot = std::any_of(queued.begin(), queued.end(), [](const auto& q) { return q.snapshot; });
    if (snapshot) {
        MVChangeset cs;
        cs.origin = m_meta->deviceId();
        // With a mark at 5 and changes at 6 and 7, one snapshot goes out as 7, because the rows
        // are read now and already include the later changes. last() is valid here, since the
        // search above found an entry.
        cs.csn = queued.last().csn;
        cs.snapshot = true;
        if (!m_manager || !m_manager->handle() || !MVChangeRecorder::snapshot(m_manager->handle(), &cs.records))
            return Error::set(error,
                              Error(MVSessionErrorDomain, 0, QStringLiteral("The database cannot be read for sync")));
        changesets->append(std::move(cs));
        return true;
    }
    for (const auto& q : queued) {
        QList<MVChangeset> decoded;
        // One unreadable entry fails the whole call, so later changes are not sent past a gap. The
        // list may then still hold the entries decoded before it, so callers must heed the answer.
        if (!MVChangesetCodec::decode(q.changeset, &decoded))
            return Error::set(error,
                              Error(MVSessionErrorDomain, 0, QStringLiteral("The queued changes cannot be read")));
        *changesets << decoded;
    }
    return true;
}

bool MVSessionManager::queueRows(const QList<QPair<int, QString>>& rows, Error* error) {
    std::lock_guard lock(m_mutex);
    if (rows.isEmpty())
        return true;
    QList<MVChangeRecord> records;
    if (!m_manager || !MVChangeRecorder::readRows(m_manager->handle(), rows, &records))
        return Error::set(error,
                          Error(MVSessionErrorDomain, 0, QStringLiteral("The database cannot be read for sync")));
    // Rows that yield no records count as success and use no CSN, as in recordSession.
    return records.isEmpty() || enqueueRecords(records, false, error);
}
