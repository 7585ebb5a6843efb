/*
 * Brings a batch of changesets into the local tables inside one SQLite transaction. After the
 * transaction opens, a first pass over the batch notes the entries that will survive their
 * deletion, and a second pass checks each changeset's number and hands it to applyOne, which
 * routes rows to upsert or remove. Impl holds what these steps share: prepared statements, label
 * aliases, the last number per origin, the kept entries and the text of the last SQLite error. The
 * numbers are written just before the commit, and a failure inside the transaction leaves through
 * the fail lambda.
 */
#include "platform/corekeyloft/MVChangesetApplier.h"

#include "platform/corekeyloft/MVChangeRecorder.h"
#include "platform/corekeyloft/MVSessionMetaDb.h"
#include "platform/corekeyloft/MVSqliteRows.h"
#include "platform/sealbase/SealbaseManager.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QTimeZone>
#include <QSet>

#include <algorithm>
#include <memory>

using namespace MVSqliteRows;

const QString MVChangesetApplier::AppliedCsnScope = QStringLiteral("MVSessionAppliedCSN");

namespace {
// Fixed width with the largest unit first, so comparing two stamps as text orders them by time;
// upsert and editedSince rely on that.
const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A fixed order over row values (type, then value) for the tie rule.
int compareValues(const QVariant& a, const QVariant& b) {
    // The order is null, number, text, bytes, and an invalid value counts as null. So the number 5
    // sorts below the text "4", whatever the contents.
    const bool an = !a.isValid() || isNull(a), bn = !b.isValid() || isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool ab = a.metaType().id() == QMetaType::QByteArray, bb = b.metaType().id() == QMetaType::QByteArray;
    if (ab || bb) {
        if (ab != bb)
            return ab ? 1 : -1;
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const bool as = a.metaType().id() == QMetaType::QString, bs = b.metaType().id() == QMetaType::QString;
    if (as || bs) {
        if (as != bs)
            return as ? 1 : -1;
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

// The first column that differs decides, in schema order: a row named "bank" ranks above one named
// "Bank" if all columns before the name are equal.
int compareRows(const QVariantList& a, const QVariantList& b) {
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        if (const int c = compareValues(a[i], b[i]))
            return c;
    return 0;
}

// An invalid incoming value means the writer did not carry that column, so it is no difference; a
// null one is compared like any other value.
bool sameRow(const QVariantList& incoming, const QVariantList& local) {
    for (int i = 0; i < incoming.size() && i < local.size(); ++i)
        if (incoming[i].isValid() && compareValues(incoming[i], local[i]) != 0)
            return false;
    return true;
}

// A stamp at or ahead of this device's clock is raised by one second: 10:00:05 read at 09:59:58
// gives 10:00:06. A past or unreadable stamp gives the current time.
QString laterStamp(const QString& stamp) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime other = QDateTime::fromString(stamp, kStampFormat);
    // fromString yields local time. This keeps the clock reading and declares it UTC; without it
    // the comparison with now would be off by the local offset.
    other.setTimeZone(QTimeZone::utc());
    const QDateTime chosen = other.isValid() && other >= now ? other.addSecs(1) : now;
    return chosen.toString(kStampFormat);
}
} // namespace

struct MVChangesetApplier::Impl {
    Impl(sqlite3* connection, MVSessionMetaDb* metadata, int conflictAuthority, Result* out)
        : db(connection), meta(metadata), authority(conflictAuthority), result(out) {
        if (meta)
            aliases = meta->aliases();
    }
    QHash<QString, QString> aliases;
    QHash<quint64, std::shared_ptr<Statement>> writers;
    QList<std::shared_ptr<Statement>> readers;

    QString aliasFor(const QString& guid) const { return aliases.value(guid, guid); }
    bool addAlias(const QString& alias, const QString& survivor) {
        aliases.insert(alias, survivor);
        return meta->addAlias(alias, survivor);
    }
    sqlite3* db;
    MVSessionMetaDb* meta;
    int authority;
    Result* result;
    QString failure;
    QHash<QString, std::shared_ptr<Statement>> statements;
    QHash<QString, qint64> applied;
    QSet<QString> dirtyOrigins;
    const QList<MVSyncTables::Table>& tables = MVSyncTables::tables();

    Statement* statement(const QString& sql) {
        auto& s = statements[sql];
        if (!s)
            s = std::make_shared<Statement>(db, sql);
        if (!s->isValid()) {
            failure = lastError(db);
            return nullptr;
        }
        return s.get();
    }

    bool run(const QString& sql, const QVariantList& values) {
        Statement* s = statement(sql);
        if (!s)
            return false;
        if (!s->run(values)) {
            failure = lastError(db);
            return false;
        }
        return true;
    }

    // The local row, or an empty list.
    bool localRow(int table, const QString& guid, QVariantList* row) {
        // The return value is false only for an SQLite error. A missing row gives true with `row`
        // empty, which callers read as not present here.
        const auto& t = tables[table];
        if (readers.isEmpty())
            readers.resize(tables.size());
        auto& reader = readers[table];
        if (!reader)
            reader = std::make_shared<Statement>(
                db,
                QStringLiteral("SELECT %1 FROM %2 WHERE id = ?;").arg(t.columns.join(QStringLiteral(", ")), t.name));
        Statement* s = reader.get();
        if (!s->isValid()) {
            failure = lastError(db);
            return false;
        }
        s->reset();
        s->bindAll({guid});
        row->clear();
        const int rc = s->step();
        if (rc == SQLITE_ROW) {
            for (int c = 0; c < t.columns.size(); ++c)
                row->append(columnValue(s->get(), c));
        } else if (rc != SQLITE_DONE) {
            failure = lastError(db);
            return false;
        }
        s->reset();
        return true;
    }

    // INSERT ... ON CONFLICT(id) DO UPDATE over the columns the row carries (a writer of an
    // older build may lack some), one prepared statement per table and set of columns.
    bool write(int table, const QVariantList& values) {
        const auto& t = tables[table];
        // The key holds the table in the top 8 bits and one bit per carried column below, which
        // leaves room for 56 columns. Table 2 with columns 0, 1 and 3 gives 0x020000000000000B.
        quint64 mask = quint64(table) << 56;
        QVariantList bound;
        bound.reserve(values.size());
        for (int c = 0; c < t.columns.size() && c < 56; ++c) {
            if (values.value(c).isValid()) {
                mask |= quint64(1) << c;
                bound << values[c];
            }
        }
        auto& writer = writers[mask];
        if (!writer) {
            QStringList columns, marks, updates;
            for (int c = 0; c < t.columns.size(); ++c) {
                if (!(mask & (quint64(1) << c)))
                    continue;
                columns << t.columns[c];
                marks << QStringLiteral("?");
                if (c > 0)
                    updates << QStringLiteral("%1 = excluded.%1").arg(t.columns[c]);
            }
            QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(t.name, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
            // Updating in place, rather than replacing the row, leaves columns that were not
            // carried at their local values. With only the id carried there is nothing to update.
            sql += updates.isEmpty()
                       ? QStringLiteral(" ON CONFLICT(id) DO NOTHING;")
                       : QStringLiteral(" ON CONFLICT(id) DO UPDATE SET %1;").arg(updates.join(QStringLiteral(", ")));
            writer = std::make_shared<Statement>(db, sql);
        }
        if (!writer->isValid() || !writer->run(bound)) {
            failure = lastError(db);
            return false;
        }
        ++result->rowsChanged;
        return true;
    }

    bool remove(int table, const QString& guid) {
        ++result->rowsChanged;
        return run(QStringLiteral("DELETE FROM %1 WHERE id = ?;").arg(tables[table].name), {guid});
    }

    // Labels: a new label whose name a local label already has merges with it.
    bool mergeLabel(const MVChangeRecord& r, bool* handled) {
        *handled = false;
        const int nameColumn = int(tables[r.table].columns.indexOf(QStringLiteral("name")));
        Statement* s =
            statement(QStringLiteral("SELECT id FROM types WHERE name = ? AND id <> ? ORDER BY id LIMIT 1;"));
        if (!s)
            return false;
        s->reset();
        s->bindAll({r.values.value(nameColumn), r.guid});
        QString local;
        if (s->step() == SQLITE_ROW)
            local = columnValue(s->get(), 0).toString();
        s->reset();
        if (local.isEmpty())
            return true;
        *handled = true;
        // With local "a1" and incoming "b7", only the alias from b7 to a1 is stored and the
        // incoming row is not written; fields that name b7 are redirected in upsert.
        if (local < r.guid)
            return addAlias(r.guid, local);
        // The incoming GUID is the smaller one and survives. Its row is written first and the
        // fields are moved to it before the old label goes, so no field points to a missing label
        // in between.
        return write(r.table, r.values) &&
               run(QStringLiteral("UPDATE fields SET type_id = ? WHERE type_id = ?;"), {r.guid, local}) &&
               remove(r.table, local) && addAlias(local, r.guid);
    }

    bool upsert(MVChangeRecord r) {
        const auto& t = tables[r.table];
        if (t.name == QLatin1String("types") && aliasFor(r.guid) != r.guid)
            return true; // merged into another label here
        // Resolved before the comparison with the local row: after a merge the local field names
        // the surviving label, so an otherwise equal row would look changed.
        if (t.name == QLatin1String("fields")) {
            const int typeColumn = int(t.columns.indexOf(QStringLiteral("type_id")));
            if (typeColumn >= 0 && r.values.value(typeColumn).isValid() && !isNull(r.values[typeColumn]))
                r.values[typeColumn] = aliasFor(r.values[typeColumn].toString());
        }
        // The GUID decides the id column whatever the list held there, and this puts the id among
        // the bound columns. The list needs at least one slot, which decode provides.
        r.values[0] = r.guid;
        QVariantList local;
        if (!localRow(r.table, r.guid, &local))
            return false;
        if (local.isEmpty()) {
            if (t.name == QLatin1String("types")) {
                bool handled = false;
                if (!mergeLabel(r, &handled))
                    return false;
                if (handled)
                    return true;
            }
            return write(r.table, r.values);
        }
        // Equal rows stop here, so a row that arrives twice causes no write, no new stamp and no
        // resend.
        if (sameRow(r.values, local))
            return true;
        // Without an updated_at column the index is -1, both lookups give an empty text, and the
        // authority settles the row like a tie.
        const int u = t.updatedAtColumn;
        const QString in = r.values.value(u).toString(), here = local.value(u).toString();
        if (in > here)
            return write(r.table, r.values);
        if (in < here)
            return true;
        if (authority == 2 || (authority == 0 && compareRows(r.values, local) > 0))
            return write(r.table, r.values);
        // Only the stamp changes here. The row goes into `resend` because other devices learn of
        // the new stamp only when the caller sends it.
        if (authority == 1) {
            result->resend << qMakePair(int(r.table), r.guid);
            return run(QStringLiteral("UPDATE %1 SET updated_at = ? WHERE id = ?;").arg(t.name),
                       {laterStamp(in), r.guid});
        }
        return true;
    }

    // Whether an incoming delete meets a row edited after the delete's moment.
    bool editedSince(const MVChangeRecord& r, const QVariantList& local) const {
        // Strictly later: a local stamp equal to the delete's means no edit since, and the delete
        // goes through.
        return local.value(tables[r.table].updatedAtColumn).toString() > r.deletedUpdatedAt;
    }

    QSet<QString> keptEntries;

    // Entries whose deletion meets an edit made here: they stay, with their fields and
    // attachments, whichever changeset of the batch deletes those.
    bool findKeptEntries(const MVChangeset& cs) {
        // If changeset 7 deletes a field and 8 deletes its entry, looking at the entry only on
        // reaching 8 would be too late to keep the field. This pass therefore runs over the batch
        // before any record is applied.
        const int entries = MVSyncTables::indexOf(QStringLiteral("entries"));
        for (const MVChangeRecord& r : cs.records) {
            if (r.op != MVChangeRecord::Delete || r.table != entries)
                continue;
            QVariantList local;
            if (!localRow(r.table, r.guid, &local))
                return false;
            if (!local.isEmpty() && editedSince(r, local))
                keptEntries << r.guid;
        }
        return true;
    }

    bool resendKeptEntries() {
        const int entries = MVSyncTables::indexOf(QStringLiteral("entries"));
        for (const QString& entry : std::as_const(keptEntries)) {
            result->resend << qMakePair(entries, entry);
            for (const QString& child : {QStringLiteral("fields"), QStringLiteral("attachments")}) {
                Statement* s = statement(QStringLiteral("SELECT id FROM %1 WHERE entry_id = ?;").arg(child));
                if (!s)
                    return false;
                s->reset();
                s->bindAll({entry});
                while (s->step() == SQLITE_ROW)
                    result->resend << qMakePair(MVSyncTables::indexOf(child), columnValue(s->get(), 0).toString());
                s->reset();
            }
        }
        return true;
    }

    bool applyOne(const MVChangeset& cs) {
        // A snapshot's rows go in key order: neighbouring keys share index pages.
        QList<const MVChangeRecord*> order;
        order.reserve(cs.records.size());
        for (const MVChangeRecord& r : cs.records)
            order << &r;
        if (cs.snapshot)
            std::sort(order.begin(), order.end(), [](const MVChangeRecord* x, const MVChangeRecord* y) {
                return x->table != y->table ? x->table < y->table : x->guid < y->guid;
            });
        for (const MVChangeRecord* record : std::as_const(order)) {
            const MVChangeRecord& r = *record;
            if (r.table >= tables.size())
                continue;
            if (r.op == MVChangeRecord::Upsert) {
                if (!upsert(r))
                    return false;
                continue;
            }
            QVariantList local;
            if (!localRow(r.table, r.guid, &local))
                return false;
            if (local.isEmpty())
                continue;
            const int entryColumn = int(tables[r.table].columns.indexOf(QStringLiteral("entry_id")));
            const bool ownerKept = entryColumn >= 0 && keptEntries.contains(local.value(entryColumn).toString());
            if (keptEntries.contains(r.guid) || ownerKept || editedSince(r, local))
                continue;
            if (!remove(r.table, r.guid))
                return false;
        }
        return true;
    }

    qint64 lastApplied(const QString& origin) {
        // Read from the database once per origin, then kept in memory, where apply moves it
        // forward. An origin with no stored number starts at 0, so its first ordinary changeset
        // must be number 1.
        auto it = applied.find(origin);
        if (it != applied.end())
            return *it;
        Statement* s = statement(QStringLiteral("SELECT value FROM preferences WHERE scope = ? AND name = ?;"));
        qint64 csn = 0;
        if (s) {
            s->reset();
            s->bindAll({AppliedCsnScope, origin});
            if (s->step() == SQLITE_ROW)
                csn = columnValue(s->get(), 0).toLongLong();
            s->reset();
        }
        applied.insert(origin, csn);
        return csn;
    }

    bool saveApplied() {
        // The row id is built from scope and origin, so a later save for the same device updates
        // its row instead of adding another.
        for (const QString& origin : std::as_const(dirtyOrigins)) {
            if (!run(
                    QStringLiteral("INSERT INTO preferences (id, scope, name, value) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT(id) DO UPDATE SET value = excluded.value;"),
                    {AppliedCsnScope + u':' + origin, AppliedCsnScope, origin, QString::number(applied.value(origin))}))
                return false;
        }
        return true;
    }
};

MVChangesetApplier::MVChangesetApplier(SealbaseManager* database, MVSessionMetaDb* meta)
    : m_db(database), m_meta(meta) {}

qint64 MVChangesetApplier::appliedCsn(SealbaseManager* database, const QString& origin) {
    return database
        ->scalar(QStringLiteral("SELECT value FROM preferences WHERE scope = ? AND name = ?;"),
                 {AppliedCsnScope, origin})
        .toLongLong();
}

bool MVChangesetApplier::apply(const QList<MVChangeset>& changesets, Result* result, Error* error) {
    Result local;
    Result* out = result ? result : &local;
    *out = {};
    sqlite3* db = m_db ? m_db->handle() : nullptr;
    if (!db)
        return Error::set(error, Error(MVSessionSyncErrorDomain, MVSessionSyncErrorApplyFailed,
                                       QStringLiteral("The database is not open")));
    Impl impl(db, m_meta, m_authority, out);
    // The way out for a failure once the transaction is open. Cached statements are released
    // before ROLLBACK, and the result is emptied because its counts and resend list describe
    // changes that are being undone.
    auto fail = [&](int code, const QString& description, const QString& reason) {
        impl.statements.clear();
        impl.writers.clear();
        impl.readers.clear();
        exec(db, QStringLiteral("ROLLBACK;"));
        *out = {};
        return Error::set(error, Error(MVSessionSyncErrorDomain, code, description, reason));
    };
    ConnectionLock lock(db);
    // A large apply touches pages all over the file: a larger page cache for its length
    // keeps them from being read and opened again and again.
    qint64 cacheSize = 0;
    {
        Statement pragma(db, QStringLiteral("PRAGMA cache_size;"));
        if (pragma.isValid() && pragma.step() == SQLITE_ROW)
            cacheSize = sqlite3_column_int64(pragma.get(), 0);
    }
    struct CacheRestore {
        sqlite3* db;
        qint64 size;
        ~CacheRestore() {
            if (size != 0)
                exec(db, QStringLiteral("PRAGMA cache_size = %1;").arg(size));
        }
    } restore{db, cacheSize};
    // A negative cache_size counts KiB rather than pages: 131072 KiB is 128 MiB.
    exec(db, QStringLiteral("PRAGMA cache_size = -131072;"));
    // Takes the write lock at once, so a busy database shows up before anything is changed. No
    // transaction is open if this fails, hence no call to fail.
    if (!exec(db, QStringLiteral("BEGIN IMMEDIATE;")))
        return Error::set(error, Error(MVSessionSyncErrorDomain, MVSessionSyncErrorApplyFailed,
                                       QStringLiteral("Unable to apply changes"), lastError(db)));
    if (m_replace) {
        for (const auto& t : MVSyncTables::tables())
            if (!impl.run(QStringLiteral("DELETE FROM %1;").arg(t.name), {}))
                return fail(MVSessionSyncErrorApplyFailed, QStringLiteral("Unable to apply changes"), impl.failure);
        // Must come before the first lastApplied call, which remembers what it reads. With the
        // stored numbers gone, a snapshot numbered 40 is taken and 41 can follow it.
        if (!impl.run(QStringLiteral("DELETE FROM preferences WHERE scope = ?;"), {AppliedCsnScope}))
            return fail(MVSessionSyncErrorApplyFailed, QStringLiteral("Unable to apply changes"), impl.failure);
    }
    // Changesets applied in an earlier sync are passed over, so an old delete in them cannot mark
    // an entry as kept and have it sent again.
    for (const MVChangeset& cs : changesets) {
        const qint64 last = impl.lastApplied(cs.origin);
        if (cs.csn > last && !impl.findKeptEntries(cs))
            return fail(MVSessionSyncErrorApplyFailed, QStringLiteral("Unable to apply changes"), impl.failure);
    }
    int done = 0;
    for (const MVChangeset& cs : changesets) {
        if (m_cancelled && m_cancelled())
            return fail(MVSessionSyncErrorCanceled, QStringLiteral("Sync canceled"),
                        QStringLiteral("The sync was canceled; no change was applied"));
        // With 5 as the last number, 5 is skipped, 6 is applied, 7 is refused as a gap, and a
        // snapshot 9 is taken, after which 10 is due.
        const qint64 last = impl.lastApplied(cs.origin);
        if (cs.csn <= last) {
            ++out->skipped;
        } else if (!cs.snapshot && cs.csn != last + 1) {
            return fail(MVSessionSyncErrorOutOfOrder, QStringLiteral("Changes arrived out of order"),
                        QStringLiteral("A changeset numbered %1 followed %2 from the same device; nothing was applied")
                            .arg(cs.csn)
                            .arg(last));
        } else {
            if (!impl.applyOne(cs))
                return fail(MVSessionSyncErrorApplyFailed, QStringLiteral("Unable to apply changes"), impl.failure);
            impl.applied[cs.origin] = cs.csn;
            impl.dirtyOrigins << cs.origin;
            ++out->applied;
        }
        if (m_progress)
            m_progress(++done, int(changesets.size()));
    }
    if (!impl.resendKeptEntries() || !impl.saveApplied())
        return fail(MVSessionSyncErrorApplyFailed, QStringLiteral("Unable to apply changes"), impl.failure);
    // Released first because SQLite refuses a COMMIT while a write statement is still running.
    impl.statements.clear();
    impl.writers.clear();
    impl.readers.clear();
    // The error text is fetched before fail issues its ROLLBACK, which would replace the
    // connection's message.
    if (!exec(db, QStringLiteral("COMMIT;")))
        return fail(MVSessionSyncErrorApplyFailed, QStringLiteral("Unable to apply changes"), lastError(db));
    return true;
}
