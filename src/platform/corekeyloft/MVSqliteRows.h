#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

// Small helpers over the raw connection for the sync engine, which works below the records
// (statements under the connection's own mutex, values as SQLite holds them).
namespace MVSqliteRows {
// SQL NULL travels as a null-pointer variant; an invalid variant means "no value given".
QVariant nullValue();
bool isNull(const QVariant& value);
QVariant columnValue(sqlite3_stmt* statement, int column);
bool bind(sqlite3_stmt* statement, int index, const QVariant& value);
QString lastError(sqlite3* db);

// Holds the connection's mutex for a scope, so a run of statements is not interleaved with
// statements from other threads.
class ConnectionLock {
public:
    explicit ConnectionLock(sqlite3* db);
    ~ConnectionLock();
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3* m_db;
};

// A prepared statement, finalized on destruction.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool isValid() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }
    bool bindAll(const QVariantList& values);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();
    // Runs to completion with `values` bound; true on SQLITE_DONE.
    bool run(const QVariantList& values);

private:
    sqlite3_stmt* m_statement = nullptr;
};

bool exec(sqlite3* db, const QString& sql);
} // namespace MVSqliteRows
