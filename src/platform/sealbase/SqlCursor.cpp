/*
 * Reads the current row of a SQLite statement that its caller prepares and steps; nothing here
 * steps, resets or finalizes it. The getters ask SQLite's column functions directly, while the
 * column names and the strings of sharedText are kept in mutable members across rows, so the
 * caches fit this one statement only.
 */
#include "platform/sealbase/SqlCursor.h"

#include <sqlite3.h>

SqlCursor::SqlCursor(sqlite3_stmt* statement) : m_statement(statement), m_columns(sqlite3_column_count(statement)) {}

// Filled on the first call and returned by reference, so columnIndex can run for every row without
// asking SQLite for the names again.
const QStringList& SqlCursor::columnNames() const {
    if (m_names.isEmpty() && m_columns > 0) {
        m_names.reserve(m_columns);
        for (int i = 0; i < m_columns; ++i)
            m_names << QString::fromUtf8(sqlite3_column_name(m_statement, i));
    }
    return m_names;
}

int SqlCursor::columnIndex(QStringView name) const {
    const QStringList& names = columnNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i) == name)
            return i;
    return -1;
}

bool SqlCursor::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QVariant SqlCursor::value(int column) const {
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(blob(column));
    default:
        return QVariant();
    }
}

QString SqlCursor::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    // The byte count is asked after the text: sqlite3_column_text may convert the value, and the
    // count must be that of the UTF-8 form.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

QString SqlCursor::sharedText(int column) const {
    if (column < 0 || column >= m_columns)
        return QString();
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!bytes)
        return QString();
    const int size = sqlite3_column_bytes(m_statement, column);
    if (m_memo.isEmpty())
        m_memo.resize(m_columns);
    Memo& memo = m_memo[column];
    // The lookup key borrows SQLite's bytes; only a new value is copied.
    const auto found = memo.constFind(QByteArray::fromRawData(bytes, size));
    if (found != memo.constEnd())
        return found.value();
    // With 256 values held, the next new one empties this column's map and becomes its only entry.
    // Strings already handed out live on through Qt's implicit sharing.
    if (memo.size() >= SharedTextLimit)
        memo.clear();
    const QString text = QString::fromUtf8(bytes, size);
    // The stored key must own its bytes, since SQLite's buffer does not outlast the row.
    memo.insert(QByteArray(bytes, size), text);
    return text;
}

qint64 SqlCursor::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double SqlCursor::real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

QByteArray SqlCursor::blob(int column) const {
    const void* data = sqlite3_column_blob(m_statement, column);
    return QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_statement, column));
}
