#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <functional>

struct sqlite3_stmt;

// The current row of a running statement, read in place: values by column index, the
// column names made once per statement. Valid only during the row handler's call.
class SqlCursor {
public:
    explicit SqlCursor(sqlite3_stmt* statement);
    SqlCursor(const SqlCursor&) = delete;
    SqlCursor& operator=(const SqlCursor&) = delete;

    int columnCount() const { return m_columns; }
    // Names in select order (an "AS" name where the statement gives one).
    const QStringList& columnNames() const;
    // Index of the first column named `name`, or -1.
    int columnIndex(QStringView name) const;

    bool isNull(int column) const;
    // The value as rowsFor gives it: integer as qlonglong, real as double, text as QString,
    // blob as QByteArray, NULL as an invalid QVariant.
    QVariant value(int column) const;
    // Text of the column (numbers in SQLite's text form); a null QString for NULL.
    QString text(int column) const;
    // Like text(), but a value an earlier row of the statement gave in the same column
    // shares that row's string instead of making a new one: for columns whose few values
    // repeat across rows (keys of a category, time stamps).
    QString sharedText(int column) const;
    qint64 integer(int column) const; // 0 for NULL
    double real(int column) const;
    QByteArray blob(int column) const;

private:
    // The strings a column gave so far, by their UTF-8 bytes; emptied when it grows past
    // SharedTextLimit (a column of mostly distinct values).
    using Memo = QHash<QByteArray, QString>;
    static constexpr int SharedTextLimit = 256;
    sqlite3_stmt* m_statement;
    int m_columns;
    mutable QStringList m_names;
    mutable QList<Memo> m_memo;
};

// Called once per result row. A handler may run further statements on the same manager.
using SqlRowHandler = std::function<void(const SqlCursor& row)>;
