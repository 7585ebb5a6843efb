/*
 * Carries values between QVariant and SQLite and wraps prepared statements. Reading picks the
 * variant type from the column's storage type, and binding picks the SQLite call from the
 * variant's type. SQL NULL is read as a variant holding nullptr, while an invalid variant is also
 * accepted when binding. Failures come back as false, and lastError gives the connection's
 * message.
 */
#include "platform/corekeyloft/MVSqliteRows.h"

#include <sqlite3.h>

namespace MVSqliteRows {

QVariant nullValue() {
    return QVariant::fromValue(nullptr);
}

bool isNull(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<std::nullptr_t>();
}

QVariant columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB: {
        const int size = sqlite3_column_bytes(statement, column);
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        // SQLite returns a null pointer for a blob of length zero; the "" turns it into an empty
        // array that is distinct from NULL.
        return QVariant(QByteArray(data ? data : "", size));
    }
    default:
        return nullValue();
    }
}

bool bind(sqlite3_stmt* statement, int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || isNull(value)) {
        rc = sqlite3_bind_null(statement, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            // A bool is stored as 0 or 1, and all these types are read back as qint64.
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data, which is needed because `bytes` is gone
            // before the statement runs.
            rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        // Other types are stored as their toString() text, so they come back as strings.
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    return rc == SQLITE_OK;
}

QString lastError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

ConnectionLock::ConnectionLock(sqlite3* db) : m_db(db) {
    // SQLite's connection mutex is recursive, so the holding thread can go on using the connection
    // while others wait.
    sqlite3_mutex_enter(sqlite3_db_mutex(m_db));
}

ConnectionLock::~ConnectionLock() {
    sqlite3_mutex_leave(sqlite3_db_mutex(m_db));
}

Statement::Statement(sqlite3* db, const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        m_statement = nullptr;
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

bool Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        if (!bind(m_statement, i + 1, values[i]))
            return false;
    return true;
}

int Statement::step() {
    return sqlite3_step(m_statement);
}

void Statement::reset() {
    sqlite3_reset(m_statement);
    // A reset alone keeps old bindings, and a shorter value list would then reuse values of the
    // previous run.
    sqlite3_clear_bindings(m_statement);
}

bool Statement::run(const QVariantList& values) {
    reset();
    if (!bindAll(values))
        return false;
    const int rc = step();
    // A first row counts as success too, but it is not read and later rows are not fetched.
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    // Ends the execution at once, so that a statement stopped at a row does not keep its read
    // transaction open.
    sqlite3_reset(m_statement);
    return ok;
}

bool exec(sqlite3* db, const QString& sql) {
    // The text may hold several statements separated by semicolons; they run in order until one
    // fails.
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace MVSqliteRows
