/*
 * Describes the record tables as data and turns that description into SQL text; nothing here
 * touches a database. The table list feeds the create and add-column statements, while a separate
 * list of search indexes feeds the statements that create, fill, suspend and resume them. The
 * create statements use IF NOT EXISTS, so they can be run again, but a changed definition under an
 * existing name does not reach a database that already has it. Writes made between suspending and
 * resuming are indexed only by the rebuild on resuming.
 */
#include "platform/datamodel/DMSchema.h"

namespace {
using Column = DMSchema::Column;

// Fill for the time columns: old rows get the moment of the fill, in UTC.
const QString kNow = QStringLiteral("datetime('now')");

Column key() {
    return {QStringLiteral("id"), QStringLiteral("TEXT"), QStringLiteral("PRIMARY KEY NOT NULL"), {}};
}
Column text(const QString& name, const QString& constraint = {}, const QString& fill = {}) {
    return {name, QStringLiteral("TEXT"), constraint, fill};
}
// One number serves as the default for new rows and the fill for old ones: a value of 2 gives "NOT
// NULL DEFAULT 2" and "2".
Column integer(const QString& name, int value) {
    const QString v = QString::number(value);
    return {name, QStringLiteral("INTEGER"), QStringLiteral("NOT NULL DEFAULT ") + v, v};
}
// SQLite takes an expression as a default only in parentheses; the fill is used as a plain value
// and needs none.
Column stamp(const QString& name) {
    return {name, QStringLiteral("TEXT"), QStringLiteral("NOT NULL DEFAULT (datetime('now'))"), kNow};
}
// A trigram index over one text column of a table, keyed by the table's rowid.
struct SearchIndex {
    QString name;
    QString table;
    QString column;
};

// Each name is also the stem of its trigger names, so after a rename the statements here no longer
// reach the old table and triggers.
const QList<SearchIndex>& searchIndexes() {
    static const QList<SearchIndex> all = {
        {QStringLiteral("entries_search"), QStringLiteral("entries"), QStringLiteral("name")},
        {QStringLiteral("fields_search"), QStringLiteral("fields"), QStringLiteral("value")},
    };
    return all;
}

Column named() {
    return text(QStringLiteral("name"), QStringLiteral("NOT NULL DEFAULT ''"), QStringLiteral("''"));
}

// The records read and write these columns by name, so a rename here must be matched in their SQL.
// Columns without a constraint, such as image, may hold NULL. The primary key of entry_touches is
// the entry's own key, which allows one touch row per entry. SQLite accepts NULL in a TEXT primary
// key, so leaving out NOT NULL lets preferences hold rows without an id.
QList<DMSchema::Table> makeTables() {
    return {
        {QStringLiteral("categories"),
         {key(), named(), text(QStringLiteral("image")), stamp(QStringLiteral("created_at")),
          stamp(QStringLiteral("updated_at"))}},
        {QStringLiteral("modes"),
         {key(), integer(QStringLiteral("value"), 0), named(), integer(QStringLiteral("is_masked"), 0),
          stamp(QStringLiteral("created_at")), stamp(QStringLiteral("updated_at"))}},
        {QStringLiteral("types"),
         {key(), named(), integer(QStringLiteral("mode"), 0), integer(QStringLiteral("is_masked"), 0),
          stamp(QStringLiteral("created_at")), stamp(QStringLiteral("updated_at"))}},
        {QStringLiteral("entries"),
         {key(), integer(QStringLiteral("type"), 0), named(), text(QStringLiteral("category_id")),
          integer(QStringLiteral("is_favorite"), 0), text(QStringLiteral("image")), stamp(QStringLiteral("created_at")),
          stamp(QStringLiteral("updated_at"))}},
        {QStringLiteral("fields"),
         {key(), text(QStringLiteral("entry_id"), QStringLiteral("NOT NULL DEFAULT ''"), QStringLiteral("''")),
          text(QStringLiteral("type_id")),
          text(QStringLiteral("value"), QStringLiteral("NOT NULL DEFAULT ''"), QStringLiteral("''")),
          integer(QStringLiteral("idx"), 0), stamp(QStringLiteral("created_at")), stamp(QStringLiteral("updated_at"))}},
        {QStringLiteral("attachments"),
         {key(),
          text(QStringLiteral("entry_id"), QStringLiteral("NOT NULL DEFAULT ''"), QStringLiteral("''")),
          named(),
          text(QStringLiteral("filename")),
          integer(QStringLiteral("file_type"), 2),
          text(QStringLiteral("mime_type")),
          integer(QStringLiteral("size"), 0),
          integer(QStringLiteral("idx"), 0),
          {QStringLiteral("data"), QStringLiteral("BLOB"), {}, {}},
          {QStringLiteral("thumbnail"), QStringLiteral("BLOB"), {}, {}},
          stamp(QStringLiteral("created_at")),
          stamp(QStringLiteral("updated_at"))}},
        // The touched history: when the user last looked at each entry.
        {QStringLiteral("entry_touches"),
         {{QStringLiteral("entry_id"), QStringLiteral("TEXT"), QStringLiteral("PRIMARY KEY NOT NULL"), {}},
          stamp(QStringLiteral("touched_at"))}},
        // Per-database settings. Old rows may lack an id; the clean-up gives them one.
        {QStringLiteral("preferences"),
         {{QStringLiteral("id"), QStringLiteral("TEXT"), QStringLiteral("PRIMARY KEY"), {}},
          text(QStringLiteral("scope")),
          text(QStringLiteral("name")),
          text(QStringLiteral("value"))}},
    };
}
} // namespace

const QList<DMSchema::Table>& DMSchema::tables() {
    static const QList<Table> all = makeTables();
    return all;
}

QStringList DMSchema::tableNames() {
    QStringList names;
    for (const Table& t : tables())
        names << t.name;
    return names;
}

// trimmed() drops the blank left by an empty constraint: image gives "image TEXT", while
// is_favorite gives "is_favorite INTEGER NOT NULL DEFAULT 0".
QString DMSchema::createStatement(const Table& table) {
    QStringList columns;
    for (const Column& c : table.columns)
        columns << QStringLiteral("%1 %2 %3").arg(c.name, c.type, c.constraint).trimmed();
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);").arg(table.name, columns.join(QStringLiteral(", ")));
}

QString DMSchema::addColumnStatement(const Table& table, const Column& column) {
    // ALTER TABLE takes no expression defaults: the column arrives bare and old rows are
    // filled afterwards.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(table.name, column.name, column.type);
}

// An index on two columns is sorted by the first and then the second, so fields (entry_id, idx)
// can yield the fields of one entry in idx order; swapping the columns would lose that.
// fields_type_idx serves the lookups by type_id with which DMType counts, moves and deletes the
// fields of a label.
QStringList DMSchema::indexStatements() {
    return {
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_category_idx ON entries (category_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_favorite_idx ON entries (is_favorite);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_type_idx ON entries (type, created_at);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entries_updated_idx ON entries (updated_at);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fields_entry_idx ON fields (entry_id, idx);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS fields_type_idx ON fields (type_id);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS attachments_entry_idx ON attachments (entry_id, idx);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS entry_touches_time_idx ON entry_touches (touched_at);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS categories_name_idx ON categories (name);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS types_name_idx ON types (name);"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS preferences_name_idx ON preferences (scope, name);"),
    };
}

QStringList DMSchema::searchIndexStatements() {
    QStringList statements;
    // The index keeps no text, so FTS5 can take a row out only when told what was indexed: the
    // delete and update triggers pass the old rowid and text in a 'delete' row. An update does
    // this before it inserts the new text, and is skipped when text and rowid are unchanged. The
    // comparison is IS NOT because <> against NULL yields NULL, and the trigger would not fire.
    for (const SearchIndex& index : searchIndexes()) {
        const auto sql = [&index](const char* text) {
            return QString::fromLatin1(text).arg(index.name, index.table, index.column);
        };
        // Case folding of the trigram tokenizer reaches beyond ASCII, so the index finds a
        // superset of what the search matches; the search checks every candidate itself.
        statements << sql("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%3, content='%2', "
                          "tokenize='trigram', columnsize=0);")
                   << sql("CREATE TRIGGER IF NOT EXISTS %1_insert AFTER INSERT ON %2 BEGIN "
                          "INSERT INTO %1 (rowid, %3) VALUES (new.rowid, new.%3); END;")
                   << sql("CREATE TRIGGER IF NOT EXISTS %1_delete AFTER DELETE ON %2 BEGIN "
                          "INSERT INTO %1 (%1, rowid, %3) VALUES ('delete', old.rowid, old.%3); END;")
                   << sql("CREATE TRIGGER IF NOT EXISTS %1_update AFTER UPDATE ON %2 "
                          "WHEN old.%3 IS NOT new.%3 OR old.rowid IS NOT new.rowid BEGIN "
                          "INSERT INTO %1 (%1, rowid, %3) VALUES ('delete', old.rowid, old.%3); "
                          "INSERT INTO %1 (rowid, %3) VALUES (new.rowid, new.%3); END;");
    }
    return statements;
}

// A 'rebuild' row discards the index content and reads the text again from the source table, so
// the virtual table must already exist.
QStringList DMSchema::searchIndexRebuildStatements() {
    QStringList statements;
    for (const SearchIndex& index : searchIndexes())
        statements << QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild');").arg(index.name);
    return statements;
}

// The suffixes repeat those in searchIndexStatements and searchIndexSuspendStatements; the three
// must change together. Two indexes give eight names.
QStringList DMSchema::searchIndexObjects() {
    QStringList names;
    for (const SearchIndex& index : searchIndexes())
        names << index.name << index.name + QStringLiteral("_insert") << index.name + QStringLiteral("_delete")
              << index.name + QStringLiteral("_update");
    return names;
}

QStringList DMSchema::searchIndexSuspendStatements() {
    QStringList statements;
    for (const SearchIndex& index : searchIndexes())
        for (const char* trigger : {"_insert", "_delete", "_update"})
            statements << QStringLiteral("DROP TRIGGER IF EXISTS %1%2;").arg(index.name, QLatin1String(trigger));
    return statements;
}

// The rebuild comes first, into the virtual tables that suspending left in place. The create
// statements then find those tables present and only bring back the triggers.
QStringList DMSchema::searchIndexResumeStatements() {
    return searchIndexRebuildStatements() + searchIndexStatements();
}
