/*
 * Gives records their shared life cycle: a key and stamps made on demand, a dirty flag, and saving
 * and deleting with the statements a subclass supplies. save and destroy write inside a
 * transaction, then update the flags, post the modified notification and end the sync session if
 * asked. updateAttribute instead writes one column straight away, and saveInOwner opens no
 * transaction, posts nothing and leaves the session alone. Change signals are held back while
 * m_notifyObservers is off.
 */
#include "platform/datamodel/DataModel.h"

#include "platform/datamodel/DMChangeRelay.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/NotificationCenter.h"

#include <QThread>
#include <QTimeZone>

#include <atomic>

namespace {
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

void endSessionIfAsked(bool asked) {
    // Inside a caller's transaction the change is not final yet: the caller ends the
    // session once it commits.
    if (!asked || DMSql::database()->inTransaction())
        return;
    if (DMSession* session = DMSession::current())
        session->endSession();
}

std::atomic<int> g_liveRecords{0};
} // namespace

DataModel::DataModel(QObject* parent) : QObject(parent) {
    ++g_liveRecords;
}

DataModel::~DataModel() {
    --g_liveRecords;
}

int DataModel::liveCount() {
    return g_liveRecords.load();
}

// A new record gets its key on first request and keeps it, so other rows can refer to it before it
// is saved. A stored record without a key returns an empty string.
QString DataModel::key() const {
    if (m_key.isEmpty() && m_newRecord)
        m_key = DMSql::newKey();
    return m_key;
}

QString DataModel::created_at() const {
    if (m_createdAt.isEmpty() && m_newRecord)
        m_createdAt = timestampNow();
    return m_createdAt;
}

QString DataModel::updated_at() const {
    if (m_updatedAt.isEmpty() && m_newRecord)
        m_updatedAt = created_at();
    return m_updatedAt;
}

void DataModel::setDirty(bool dirty) {
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    // The flag has changed even while observers are silenced; only the signals are held back.
    if (!m_notifyObservers)
        return;
    emit dirtyChanged(dirty);
    if (DMChangeRelay* relay = watchingRelay())
        emit relay->dirtyChanged(this, dirty);
}

void DataModel::watchChanges() {
    checkOwningThread("watchChanges");
    ++m_changeWatchers;
}

// Watchers are counted, so one leaving does not end another's watch, and surplus calls stop at
// zero.
void DataModel::unwatchChanges() {
    checkOwningThread("unwatchChanges");
    if (m_changeWatchers > 0)
        --m_changeWatchers;
}

DMChangeRelay* DataModel::watchingRelay() const {
    if (!isWatched())
        return nullptr;
    checkOwningThread("a change of a watched record");
    return DMChangeRelay::shared();
}

// Reports whether checkOwningThread does anything in this build; both test the same condition and
// must change together.
bool DataModel::checksOwningThread() {
#if !defined(QT_NO_DEBUG) || defined(KEYLOFT_RECORD_THREAD_CHECKS)
    return true;
#else
    return false;
#endif
}

void DataModel::checkOwningThread([[maybe_unused]] const char* where) const {
#if !defined(QT_NO_DEBUG) || defined(KEYLOFT_RECORD_THREAD_CHECKS)
    if (QThread::currentThread() != thread())
        qFatal("%s: a record (%s) used off its own thread", where, metaObject()->className());
#endif
}

bool DataModel::exists() const {
    return DMSql::count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id = ?;").arg(tableName()), {key()}) > 0;
}

void DataModel::load() {}

void DataModel::save() {
    if (!m_dirty)
        return;
    {
        DMTransaction transaction;
        m_updatedAt = timestampNow();
        writeRecord();
        transaction.commit();
    }
    // Reached only when the write did not throw, so a failed save leaves the record dirty, and
    // still new if it was, for another try. The record is clean before the notification is posted.
    m_newRecord = false;
    setDirty(false);
    NotificationCenter::defaultCenter().post(DataModelModifiedNotificationName, this);
    endSessionIfAsked(m_endSessionWhenSaving);
}

void DataModel::saveInOwner() {
    if (!m_dirty && !m_newRecord)
        return;
    m_updatedAt = timestampNow();
    writeRecord();
    m_newRecord = false;
    setDirty(false);
}

void DataModel::destroy() {
    {
        DMTransaction transaction;
        deleteOwned();
        DMSql::exec(QStringLiteral("DELETE FROM %1 WHERE id = ?;").arg(tableName()), {key()});
        transaction.commit();
    }
    // The row is gone but the key stays, so a later save of the record, once dirty, inserts it
    // again under the same key.
    m_newRecord = true;
    NotificationCenter::defaultCenter().post(DataModelModifiedNotificationName, this);
    endSessionIfAsked(m_endSessionWhenSaving);
}

void DataModel::updateAttribute(const QString& attribute, const QVariant& value, bool notify) {
    const bool notifying = m_notifyObservers;
    m_notifyObservers = notify;
    // A column name cannot be bound as an SQL parameter, so it is taken from applyAttribute and
    // not from the caller; an unknown attribute throws before any SQL runs.
    const QString column = applyAttribute(attribute, value);
    m_notifyObservers = notifying;
    if (column.isEmpty())
        throw DataModelException(DataModelException::InvalidArgument,
                                 QStringLiteral("Unknown attribute %1 of %2.").arg(attribute, tableName()));
    if (notify)
        emitAttributeSignal(attribute);
    // With no row to update yet, the value stays in memory until the record is saved.
    if (m_newRecord)
        return;
    m_updatedAt = timestampNow();
    DMSql::exec(QStringLiteral("UPDATE %1 SET %2 = ?, updated_at = ? WHERE id = ?;").arg(tableName(), column),
                {value, m_updatedAt, key()});
}

QString DataModel::applyAttribute(const QString& attribute, const QVariant& value) {
    (void)attribute;
    (void)value;
    return {};
}

void DataModel::changed(const QString& attribute, const QVariant& oldValue, const QVariant& newValue) {
    if (!m_notifyObservers)
        return;
    // Dirty first: an observer may save the record from its change handler.
    setDirty(true);
    emit attributeChanged(attribute, oldValue, newValue);
}

void DataModel::setStamps(const QString& created, const QString& updated) {
    m_createdAt = created;
    m_updatedAt = updated;
}

QString DataModel::timestampNow() {
    // Formatting a date costs more than the rest of a record's save: the text of the current
    // second is made once (per thread).
    thread_local qint64 second = -1;
    thread_local QString text;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // At 12:00:00.100 and 12:00:00.900 the second is the same and the text is reused; the initial
    // -1 makes a thread's first call format it.
    if (const qint64 s = now.toSecsSinceEpoch(); s != second) {
        text = timestamp(now);
        second = s;
    }
    return text;
}

QString DataModel::timestamp(const QDateTime& instant) {
    // The layout equals that of SQLite's datetime('now'), so stamps made here and column defaults
    // compare as text in time order.
    return instant.toUTC().toString(kStampFormat);
}

QDateTime DataModel::dateFromTimestamp(const QString& text) {
    QDateTime date = QDateTime::fromString(text, kStampFormat);
    // fromString reads the text as local time; this marks it as UTC without moving the clock, so
    // 10:00:00 stays 10:00:00. Text in another layout gives an invalid date.
    date.setTimeZone(QTimeZone::utc());
    return date;
}
