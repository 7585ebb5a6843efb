#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The record tables of schema 31. Column order is part of the format (the recovery copies
// tables with SELECT *): new columns are only ever appended.
class DMSchema {
public:
    struct Column {
        QString name;
        QString type;       // "TEXT", "INTEGER", "BLOB"
        QString constraint; // used when the table is created
        QString fill;       // SQL value given to old rows when the column is added later
    };
    struct Table {
        QString name;
        QList<Column> columns;
    };

    static const QList<Table>& tables();
    static QStringList tableNames();
    static QString createStatement(const Table& table);
    static QString addColumnStatement(const Table& table, const Column& column);
    static QStringList indexStatements();

    // The substring index of the entry search: trigram full-text tables over entry names
    // and field values. They hold no copy of the text (they read it from their tables, by
    // rowid) and are kept in step with the tables by triggers in the same database. A copy
    // of the records into another file (a recovery) copies the record tables only: the
    // triggers there index what arrives.
    static QStringList searchIndexStatements();
    // Fills the search index from the rows already in the tables.
    static QStringList searchIndexRebuildStatements();
    // The tables and triggers searchIndexStatements creates.
    static QStringList searchIndexObjects();
    // For a long run of writes inside one transaction (an import): the triggers go, so that
    // no row is indexed on its own; searchIndexResumeStatements, before the commit, builds
    // the index again from the rows and brings the triggers back. A rollback undoes both.
    static QStringList searchIndexSuspendStatements();
    static QStringList searchIndexResumeStatements();
};
