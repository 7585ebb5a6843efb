#pragma once

#include <QByteArray>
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
    // Like text(), but a value equal to the previous row's in the same column shares that
    // row's string instead of making a new one: for columns that repeat across rows.
    QString sharedText(int column) const;
    qint64 integer(int column) const; // 0 for NULL
    double real(int column) const;
    QByteArray blob(int column) const;

private:
    struct Memo {
        QByteArray bytes;
        QString text;
        bool isNull = true;
    };
    sqlite3_stmt* m_statement;
    int m_columns;
    mutable QStringList m_names;
    mutable QList<Memo> m_memo;
};

// Called once per result row. A handler may run further statements on the same manager.
using SqlRowHandler = std::function<void(const SqlCursor& row)>;
