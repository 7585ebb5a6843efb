#include "platform/sealbase/SealbaseConnection.h"

#include "platform/foundation/Logging.h"
#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseFileHeader.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/sealbase/SealbaseVfs.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace {
// With 64 statements held, the next insertion first empties the cache, except for statements still
// stepping.
constexpr int CacheLimit = 64;
constexpr int BusyTimeoutMs = 10000;

// Binds by the variant's type; a type without a case of its own goes in as UTF-8 text. Invalid and
// null variants become SQL NULL.
int bindValue(sqlite3_stmt* st, int index, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(st, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(st, index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because
        // the local array ends with this block.
        return sqlite3_bind_blob64(st, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime: // SQLite's date-time text, UTC
        // The value is converted to UTC and its milliseconds are dropped: 14:30:00.750 at UTC+2 is
        // bound with the time 12:30:00.
        return sqlite3_bind_text(st, index,
                                 value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8(),
                                 -1, SQLITE_TRANSIENT);
    case QMetaType::QDate:
        return sqlite3_bind_text(st, index, value.toDate().toString(Qt::ISODate).toUtf8(), -1, SQLITE_TRANSIENT);
    default: {
        // SQLite keeps its own copy; the passing one (a record's text) is wiped.
        QByteArray text = value.toString().toUtf8();
        const int bound = sqlite3_bind_text64(st, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                              SQLITE_TRANSIENT, SQLITE_UTF8);
        wipeBytes(text);
        return bound;
    }
    }
}

// Tells whether a statement was the last one in its text. "SELECT 1; " passes and "SELECT 1;
// SELECT 2" does not; a trailing comment does not pass either, which only keeps that text out of
// the cache.
bool onlySpaceLeft(const char* p, const char* end) {
    for (; p < end; ++p)
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';')
            return false;
    return true;
}
} // namespace

SealbaseConnection::~SealbaseConnection() {
    close();
}

// The flags leave out SQLITE_OPEN_CREATE, so the file must exist already, with its header written.
std::unique_ptr<SealbaseConnection> SealbaseConnection::open(const QString& path, const SecureBytes& key, bool isNew,
                                                             Error* error) {
    sqlite3* db = nullptr;
    const quint64 tamperBefore = SealbaseVfs::tamperCount();
    int rc;
    {
        // SQLite opens the main file inside sqlite3_open_v2, so the key has to be in scope around
        // that call.
        SealbaseVfs::KeyScope scope(key);
        // An absolute path never reads as a "file:" URI, whose parameters could pick another VFS.
        rc = sqlite3_open_v2(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, SealbaseVfs::name());
    }
    // SQLite may hand back a handle even when opening fails. The connection owns it from here, so
    // each early return below also closes it.
    std::unique_ptr<SealbaseConnection> connection(new SealbaseConnection(db));
    if (rc != SQLITE_OK) {
        Error::set(error, connection->failure(rc, tamperBefore));
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    // The authorizer receives the connection's address, which stays valid because the object lives
    // on the heap and cannot be copied.
    sqlite3_set_authorizer(db, &SealbaseConnection::authorize, connection.get());
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    if (!connection->setUp(isNew, error))
        return nullptr;
    return connection;
}

bool SealbaseConnection::setUp(bool isNew, Error* error) {
    if (isNew) {
        // The reserve has to be set before the first page is written, since SQLite records it in
        // that page and lays out the following pages by it.
        int reserve = SealbaseFileHeader::ReserveBytes;
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    }
    QVariant mode;
    // The page size takes effect only while the database has no page; an existing file keeps its
    // own.
    if (!run(QStringLiteral("PRAGMA page_size = 4096; PRAGMA temp_store = MEMORY; PRAGMA synchronous = FULL;"
                            " PRAGMA secure_delete = ON;"),
             {}, nullptr, error) ||
        !run(QStringLiteral("PRAGMA journal_mode = DELETE;"), {}, nullptr, error, &mode))
        return false;
    if (mode.toString() != QLatin1String("delete"))
        return Error::set(error, SealbaseErrors::make(SealbaseErrorIo, QStringLiteral("no rollback journal")));
    // A new file gets its first page now, so that its reserved bytes are fixed; an existing
    // one must show a readable schema before it counts as open.
    if (isNew && !run(QStringLiteral("BEGIN IMMEDIATE; PRAGMA user_version = 0; COMMIT;"), {}, nullptr, error))
        return false;
    if (!run(QStringLiteral("SELECT count(*) FROM sqlite_master;"), {}, nullptr, error))
        return false;
    // A negative value asks for the current reserve without changing it. If the call fails, -1
    // stays in place and the comparison below refuses the file.
    int reserve = -1;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    if (reserve != SealbaseFileHeader::ReserveBytes)
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotADatabase, QStringLiteral("no page seal room")));
    return true;
}

// A counter that moved since tamperBefore is passed on as a sign of tampering, beside SQLite's own
// code.
Error SealbaseConnection::failure(int rc, quint64 tamperBefore) const {
    return SealbaseErrors::fromSqlite(rc, m_db, SealbaseVfs::tamperCount() != tamperBefore);
}

// Appends to `rows` without clearing it. The maps are keyed by column name, so of two columns with
// the same name the later one wins: SELECT 1 AS n, 2 AS n leaves n = 2.
bool SealbaseConnection::run(const QString& sql, const QVariantList& params, QList<QVariantMap>* rows, Error* error,
                             QVariant* first) {
    SqlRowHandler collect;
    if (rows)
        collect = [rows](const SqlCursor& row) {
            const QStringList& names = row.columnNames();
            QVariantMap map;
            for (int i = 0; i < row.columnCount(); ++i)
                map.insert(names.at(i), row.value(i));
            rows->append(map);
        };
    Sink sink{rows ? &collect : nullptr, first};
    return runSink(sql, params, sink, error);
}

bool SealbaseConnection::run(const QString& sql, const QVariantList& params, const SqlRowHandler& handler,
                             Error* error) {
    Sink sink{&handler, nullptr};
    return runSink(sql, params, sink, error);
}

// `next` counts the values consumed across all statements of the text. With two statements of two
// and one placeholders it goes 0, 2, 3, and it must end at params.size().
bool SealbaseConnection::runSink(const QString& sql, const QVariantList& params, Sink& sink, Error* error) {
    if (!m_db)
        return Error::set(error, SealbaseErrors::make(SealbaseErrorNotOpen));
    const quint64 tamperBefore = SealbaseVfs::tamperCount();
    int next = 0;
    // A row handler may run the same text again while its statement is still stepping:
    // that inner run prepares its own statement.
    sqlite3_stmt* cached = m_cache.value(sql);
    if (cached && sqlite3_stmt_busy(cached))
        cached = nullptr;
    if (cached) {
        if (!runOne(cached, params, &next, sink, error))
            return false;
    } else {
        const QByteArray text = sql.toUtf8();
        const char* p = text.constData();
        const char* end = p + text.size();
        while (p < end) {
            sqlite3_stmt* raw = nullptr;
            const char* tail = nullptr;
            const int rc = sqlite3_prepare_v2(m_db, p, static_cast<int>(end - p), &raw, &tail);
            if (rc != SQLITE_OK)
                return Error::set(error, failure(rc, tamperBefore));
            // Whitespace, a comment or a lone semicolon prepares to no statement and no error; the
            // loop just moves on to the tail.
            if (!raw) {
                p = tail;
                continue;
            }
            // Finalizes the statement on every way out, a throwing handler included, until
            // release() below hands it to the cache.
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, &sqlite3_finalize);
            // A cache hit replays exactly one statement, so only a text that consists of one may
            // be cached.
            const bool single = p == text.constData() && onlySpaceLeft(tail, end);
            const bool ok = runOne(raw, params, &next, sink, error);
            // A handler may have cached the same text meanwhile (see above).
            if (single && ok && !m_attaching && !m_cache.contains(sql)) {
                if (m_cache.size() >= CacheLimit)
                    dropCache();
                m_cache.insert(sql, raw);
                st.release();
            }
            if (!ok)
                return false;
            p = tail;
        }
    }
    // The total is known only after the last statement has run, so surplus values are reported
    // when the SQL has already taken effect.
    if (next != params.size())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("too many parameters")));
    if (SealbaseVfs::tamperCount() != tamperBefore) // a failed page never yields rows
        return Error::set(error, SealbaseErrors::make(SealbaseErrorTampered));
    return true;
}

// Takes its values from `params` starting at *next and leaves *next behind the last one bound,
// where the following statement continues.
bool SealbaseConnection::runOne(sqlite3_stmt* st, const QVariantList& params, int* next, Sink& sink, Error* error) {
    // However the run ends (a row handler may throw), the statement is left reset, so no
    // read stays open on the connection.
    struct ResetOnExit {
        sqlite3_stmt* st;
        ~ResetOnExit() {
            // Clearing the bindings also drops SQLite's copies of the values, which a cached
            // statement would otherwise hold until its next use.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } resetOnExit{st};
    const quint64 tamperBefore = SealbaseVfs::tamperCount();
    const int count = sqlite3_bind_parameter_count(st);
    // With three values, *next at 2 and two placeholders, 4 > 3 fails here before anything is
    // bound.
    if (*next + count > params.size())
        return Error::set(error, SealbaseErrors::make(SealbaseErrorSql, QStringLiteral("too few parameters")));
    for (int i = 1; i <= count; ++i) {
        const int rc = bindValue(st, i, params.at((*next)++));
        if (rc != SQLITE_OK)
            return Error::set(error, failure(rc, tamperBefore));
    }
    SqlCursor cursor(st);
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            const Error e = failure(rc, tamperBefore);
            qCWarning(lcSealbase).noquote() << "Statement failed:" << e.failureReason();
            return Error::set(error, e);
        }
        // hasFirst lives in the Sink and so spans the statements of a text: "SELECT 1; SELECT 2"
        // leaves 1 in `first`.
        if (sink.first && !sink.hasFirst && cursor.columnCount() > 0) {
            *sink.first = cursor.value(0);
            sink.hasFirst = true;
        }
        if (sink.handler)
            (*sink.handler)(cursor);
    }
    return true;
}

bool SealbaseConnection::attach(const QString& path, const QString& schema, const SecureBytes& key, bool isNew,
                                Error* error) {
    bool ok;
    {
        // SQLite opens the attached file while the ATTACH is being stepped, so the key must stay
        // in scope for the whole run.
        SealbaseVfs::KeyScope scope(key);
        m_attaching = true;
        ok =
            run(QStringLiteral("ATTACH DATABASE ? AS ?"), {QFileInfo(path).absoluteFilePath(), schema}, nullptr, error);
        m_attaching = false;
    }
    if (!ok)
        return false;
    const QByteArray name = schema.toUtf8();
    if (isNew) {
        // File control finds the file by its schema name, so this has to follow the ATTACH; it
        // must still come before the schema gets its first page.
        int reserve = SealbaseFileHeader::ReserveBytes;
        sqlite3_file_control(m_db, name.constData(), SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    }
    return true;
}

// SQLite calls this while it prepares a statement; SQLITE_DENY makes the prepare fail, so a
// refused ATTACH is not stepped.
int SealbaseConnection::authorize(void* self, int action, const char* file, const char*, const char*, const char*) {
    // Files are attached only through the keyed form, sealed; any other ATTACH could bring
    // in an unsealed file. Temporary and in-memory schemas (VACUUM's own) stay in memory.
    if (action != SQLITE_ATTACH || static_cast<SealbaseConnection*>(self)->m_attaching)
        return SQLITE_OK;
    return !file || !*file || std::strcmp(file, ":memory:") == 0 ? SQLITE_OK : SQLITE_DENY;
}

void SealbaseConnection::dropCache() {
    // A statement still stepping (its rows are being handed out) stays.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // Finalizing it would pull the statement from under the runOne call that is stepping it.
        if (sqlite3_stmt_busy(it.value())) {
            ++it;
            continue;
        }
        sqlite3_finalize(it.value());
        it = m_cache.erase(it);
    }
}

void SealbaseConnection::close() {
    if (!m_db)
        return;
    // sqlite3_close refuses while a statement is not finalized, so the cached ones go first.
    dropCache();
    sqlite3_db_release_memory(m_db); // the cached pages go now, wiped by the allocator
    if (sqlite3_close(m_db) != SQLITE_OK) {
        qCWarning(lcSealbase) << "Database closed with statements still open";
        // This form accepts open statements and frees the connection once the last of them is
        // finalized.
        sqlite3_close_v2(m_db);
    }
    // A second close then returns at once, and a later run reports that the database is not open.
    m_db = nullptr;
}
