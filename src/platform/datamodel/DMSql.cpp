/*
 * Runs the records' statements on one chosen database and turns a refusal into a
 * DataModelException, so callers need no error checks of their own. The database is looked up on
 * each call, and one that is absent or closed raises before the statement runs. DMTransaction uses
 * the same lookup; when transactions are nested, the outermost alone begins, commits or rolls
 * back.
 */
#include "platform/datamodel/DMSql.h"

#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"

#include <QDateTime>
#include <QPointer>

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {
QPointer<SealbaseManager> g_database;
// Tells a database that was set and has since been destroyed, where g_database has become null,
// from one that was never set: the first yields null, and only the second falls back to the shared
// manager.
bool g_databaseSet = false;
} // namespace

SealbaseManager* DMSql::database() {
    if (g_databaseSet)
        return g_database.data();
    return SealbaseManager::sharedManager();
}

void DMSql::setDatabase(SealbaseManager* manager) {
    g_database = manager;
    g_databaseSet = manager != nullptr;
}

void DMSql::raise(const QString& what, const Error& error) {
    qCWarning(lcDataModel).noquote() << "Database refused" << what << ":" << error.toString();
    throw DataModelException(DataModelException::DatabaseError,
                             error.failureReason().isEmpty() ? error.localizedDescription() : error.failureReason());
}

static SealbaseManager* requireDatabase() {
    SealbaseManager* db = DMSql::database();
    if (!db || !db->isOpen())
        throw DataModelException(DataModelException::DatabaseError, QStringLiteral("The database is not open."));
    return db;
}

void DMSql::exec(const QString& sql, const QVariantList& params) {
    Error error;
    if (!requireDatabase()->execute(sql, params, &error))
        raise(QStringLiteral("a write"), error);
}

SqlRows DMSql::rows(const QString& sql, const QVariantList& params) {
    Error error;
    SqlRows result = requireDatabase()->rowsFor(sql, params, &error);
    if (error)
        raise(QStringLiteral("a read"), error);
    return result;
}

void DMSql::forEachRow(const QString& sql, const QVariantList& params, const SqlRowHandler& handler) {
    Error error;
    if (!requireDatabase()->forEachRow(sql, params, handler, &error))
        raise(QStringLiteral("a read"), error);
}

QVariant DMSql::scalar(const QString& sql, const QVariantList& params) {
    Error error;
    QVariant result = requireDatabase()->scalar(sql, params, &error);
    if (error)
        raise(QStringLiteral("a read"), error);
    return result;
}

qint64 DMSql::count(const QString& sql, const QVariantList& params) {
    return scalar(sql, params).toLongLong();
}

QString DMSql::containsPattern(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        // The backslash is escaped too, or one in the text would act on the character after it:
        // 50%_a becomes %50\%\_a%.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString DMSql::newKey() {
    // Six bytes of the time in milliseconds, then ten random ones: keys made one after the
    // other sort together, so the key indexes take new rows at their end instead of on a
    // random page each (an import writes seven keys per row). The random bytes come from a
    // small per-thread supply: one call to the generator per 256 keys.
    constexpr int TimeBytes = 6;
    constexpr int RandomBytes = 10;
    constexpr int SupplyBytes = 256 * RandomBytes;
    thread_local unsigned char supply[SupplyBytes];
    thread_local int used = SupplyBytes;
    if (used == SupplyBytes) {
        // On failure used stays at SupplyBytes, so the next call asks for fresh bytes again.
        if (RAND_bytes(supply, SupplyBytes) != 1)
            throw DataModelException(DataModelException::DatabaseError,
                                     QStringLiteral("No random bytes for a record key."));
        used = 0;
    }
    unsigned char key[TimeBytes + RandomBytes];
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
    // Highest byte first, with shifts from 40 down to 0, so that the hexadecimal text sorts in
    // time order. Keys of the same millisecond fall in random order among themselves.
    for (int i = 0; i < TimeBytes; ++i)
        key[i] = static_cast<unsigned char>(now >> (8 * (TimeBytes - 1 - i)));
    std::memcpy(key + TimeBytes, supply + used, RandomBytes);
    // Bytes already handed out are wiped and not used for another key.
    OPENSSL_cleanse(supply + used, RandomBytes);
    used += RandomBytes;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex());
}

// Joining a caller's transaction leaves m_own false, so commit and the destructor then do nothing:
// an exception has to travel on to the outer holder for the writes to be undone.
DMTransaction::DMTransaction() {
    SealbaseManager* db = requireDatabase();
    if (db->inTransaction())
        return;
    Error error;
    if (!db->beginTransaction(&error))
        throw DataModelException(DataModelException::DatabaseError, error.toString());
    m_own = true;
}

DMTransaction::~DMTransaction() {
    if (m_own && !m_done)
        if (SealbaseManager* db = DMSql::database())
            db->rollbackTransaction();
}

void DMTransaction::commit() {
    if (!m_own || m_done)
        return;
    Error error;
    if (!DMSql::database()->commitTransaction(&error)) {
        // A failed commit can leave the transaction open, so it is rolled back here; m_done keeps
        // the destructor from doing it again.
        DMSql::database()->rollbackTransaction();
        m_done = true;
        throw DataModelException(DataModelException::DatabaseError, error.toString());
    }
    m_done = true;
}
