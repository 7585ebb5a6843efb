/*
 * Turns SQLite session changesets into sync records. start() opens a session over the synced
 * tables, and take() reads its changeset, replaces the session with a new one and builds the
 * records: deletes from the changeset's old values, upserts by reading the rows again through
 * readRows(). snapshot() needs no session and reads whole tables. Work on the connection is done
 * under ConnectionLock, which must allow nesting, since take() calls readRows() while holding it.
 * The macros must come before sqlite3.h, which declares the session functions only when they are
 * defined.
 */
#ifndef SQLITE_ENABLE_SESSION
#define SQLITE_ENABLE_SESSION
#endif
#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
#define SQLITE_ENABLE_PREUPDATE_HOOK
#endif
#include "platform/corekeyloft/MVChangeRecorder.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSqliteRows.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

using namespace MVSqliteRows;

namespace {
// Names the columns explicitly, so that value n of a record belongs to column n of the table's
// list.
QString selectColumns(const MVSyncTables::Table& t) {
    return t.columns.join(QStringLiteral(", "));
}
} // namespace

MVChangeRecorder::~MVChangeRecorder() {
    stop();
}

// Ends a running recording first, even when db is null; changes not yet taken from it are gone.
bool MVChangeRecorder::start(sqlite3* db) {
    stop();
    if (!db)
        return false;
    m_db = db;
    ConnectionLock lock(m_db);
    return attach();
}

// All or nothing: if one table can't be attached, the session is deleted and m_session is null
// again. The caller must have set m_db and hold the connection's lock.
bool MVChangeRecorder::attach() {
    if (sqlite3session_create(m_db, "main", &m_session) != SQLITE_OK) {
        m_session = nullptr;
        return false;
    }
    for (const auto& t : MVSyncTables::tables()) {
        if (sqlite3session_attach(m_session, t.name.toUtf8().constData()) != SQLITE_OK) {
            sqlite3session_delete(m_session);
            m_session = nullptr;
            return false;
        }
    }
    return true;
}

// Can be called repeatedly. The connection must still be open while a session exists, because both
// the lock and the delete use it.
void MVChangeRecorder::stop() {
    if (m_session) {
        ConnectionLock lock(m_db);
        sqlite3session_delete(m_session);
        m_session = nullptr;
    }
    m_db = nullptr;
}

// The setting belongs to the current session and isn't remembered: the new session made by take()
// or start() records again. Without a session this does nothing.
void MVChangeRecorder::setEnabled(bool enabled) {
    if (m_session) {
        ConnectionLock lock(m_db);
        sqlite3session_enable(m_session, enabled ? 1 : 0);
    }
}

bool MVChangeRecorder::take(QList<MVChangeRecord>* records) {
    if (!m_session)
        return false;
    ConnectionLock lock(m_db);
    int size = 0;
    void* data = nullptr;
    if (sqlite3session_changeset(m_session, &size, &data) != SQLITE_OK) {
        sqlite3_free(data);
        return false;
    }
    // A fresh recording from here: the connection's mutex is held, so no change slips between.
    sqlite3session_delete(m_session);
    m_session = nullptr;
    const bool reattached = attach();

    QList<QPair<int, QString>> upserts;
    QList<MVChangeRecord> deletes;
    sqlite3_changeset_iter* it = nullptr;
    // With no changes the size is 0, the iterator stays null and the loop is skipped, which gives
    // an empty list and no error.
    bool ok = size == 0 || sqlite3changeset_start(&it, size, data) == SQLITE_OK;
    while (ok && it && sqlite3changeset_next(it) == SQLITE_ROW) {
        const char* table = nullptr;
        int columns = 0, op = 0, indirect = 0;
        if (sqlite3changeset_op(it, &table, &columns, &op, &indirect) != SQLITE_OK) {
            ok = false;
            break;
        }
        // The record stores the table's position in MVSyncTables, not its name, so that order is
        // part of the record's meaning.
        const int index = MVSyncTables::indexOf(QString::fromUtf8(table));
        if (index < 0)
            continue;
        const MVSyncTables::Table& t = MVSyncTables::tables()[index];
        sqlite3_value* key = nullptr;
        if (op == SQLITE_DELETE) {
            // Column 0 is taken as the id. A deleted row can't be read again, so its id and time
            // stamp must come from the old values here.
            sqlite3changeset_old(it, 0, &key);
            MVChangeRecord r;
            r.op = MVChangeRecord::Delete;
            r.table = quint8(index);
            r.guid = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(key)));
            sqlite3_value* stamp = nullptr;
            if (t.updatedAtColumn >= 0 && sqlite3changeset_old(it, t.updatedAtColumn, &stamp) == SQLITE_OK && stamp)
                r.deletedUpdatedAt = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(stamp)));
            deletes << r;
        } else {
            // An insert has only new values, while an update carries its primary key among the old
            // ones. The session merges changes per row, so a row inserted and then updated arrives
            // as one insert.
            if (op == SQLITE_INSERT)
                sqlite3changeset_new(it, 0, &key);
            else
                sqlite3changeset_old(it, 0, &key);
            if (key && sqlite3_value_type(key) != SQLITE_NULL)
                upserts << qMakePair(index, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(key))));
        }
    }
    // The iterator reads from data, so it must be finalized before that buffer is freed.
    if (it)
        sqlite3changeset_finalize(it);
    sqlite3_free(data);
    if (!ok)
        return false;
    QList<MVChangeRecord> rows;
    if (!readRows(m_db, upserts, &rows))
        return false;
    // Replaces the caller's list, with upserts ahead of deletes.
    if (records)
        *records = rows + deletes;
    return reattached;
}

// Appends to records, which must not be null, and expects each index to be a valid table position.
// A row that no longer exists is skipped without an error.
bool MVChangeRecorder::readRows(sqlite3* db, const QList<QPair<int, QString>>& keys, QList<MVChangeRecord>* records) {
    ConnectionLock lock(db);
    const auto& tables = MVSyncTables::tables();
    QList<std::shared_ptr<Statement>> statements(tables.size());
    for (const auto& [index, guid] : keys) {
        // One statement per table, prepared on first use: the keys (0, a), (2, b), (0, c) prepare
        // two statements and run the first one twice.
        auto& statement = statements[index];
        if (!statement) {
            statement = std::make_shared<Statement>(db, QStringLiteral("SELECT %1 FROM %2 WHERE id = ?;")
                                                            .arg(selectColumns(tables[index]), tables[index].name));
            if (!statement->isValid())
                return false;
        }
        statement->reset();
        statement->bindAll({guid});
        const int rc = statement->step();
        if (rc == SQLITE_ROW) {
            MVChangeRecord r;
            r.op = MVChangeRecord::Upsert;
            r.table = quint8(index);
            r.guid = guid;
            const int n = int(tables[index].columns.size());
            r.values.reserve(n);
            for (int c = 0; c < n; ++c)
                r.values << columnValue(statement->get(), c);
            records->append(std::move(r));
        } else if (rc != SQLITE_DONE) {
            return false;
        }
    }
    return true;
}

// Appends table by table under one lock, so no other thread changes rows through this connection
// in between. On failure, the records already appended stay in the list.
bool MVChangeRecorder::snapshot(sqlite3* db, QList<MVChangeRecord>* records) {
    ConnectionLock lock(db);
    const auto& tables = MVSyncTables::tables();
    for (int index = 0; index < tables.size(); ++index) {
        const auto& t = tables[index];
        Statement statement(db,
                            QStringLiteral("SELECT %1 FROM %2 WHERE id IS NOT NULL;").arg(selectColumns(t), t.name));
        if (!statement.isValid())
            return false;
        int rc = SQLITE_ROW;
        const int n = int(t.columns.size());
        while ((rc = statement.step()) == SQLITE_ROW) {
            MVChangeRecord r;
            r.op = MVChangeRecord::Upsert;
            r.table = quint8(index);
            r.values.reserve(n);
            for (int c = 0; c < n; ++c)
                r.values << columnValue(statement.get(), c);
            // Takes the guid from the first selected column, so each table's column list must
            // begin with id.
            r.guid = r.values.first().toString();
            records->append(std::move(r));
        }
        // The loop also ends on an error; only SQLITE_DONE means that the table was read to its
        // end.
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}
