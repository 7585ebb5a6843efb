/*
 * Reads entries from the database and turns result rows into stored DMEntry objects. The fetches
 * paste DMEntrySelect into a statement, and entriesWithSQL runs it and hands each row to
 * fromCursor. Column positions are looked up by name for the first row and kept in RowColumns
 * while the column names stay the same. fromRow builds the same entry from a map, so a new column
 * has to be added to both readers, to RowColumns and to DMEntrySelect.
 */
#include "platform/datamodel/DMEntryFetch.h"

#include "platform/datamodel/DMSql.h"

#include <optional>

// Holds the column list and the joins, but neither SELECT nor WHERE, so a statement can put
// columns of its own in front and a condition behind. The left joins keep entries that have no
// category or were never touched; for the latter touched_at is NULL.
const QString DMEntrySelect =
    QStringLiteral("e.id, e.type, e.name, e.category_id, e.is_favorite, e.image, e.created_at, e.updated_at, "
                   "et.touched_at AS touched_at, "
                   "EXISTS (SELECT 1 FROM attachments a WHERE a.entry_id = e.id) AS has_attachments "
                   "FROM entries e LEFT JOIN categories c ON c.id = e.category_id "
                   "LEFT JOIN entry_touches et ON et.entry_id = e.id");

QList<DMEntryPtr> DMEntryFetch::entriesWithSQL(const QString& sql, const QVariantList& params) {
    QList<DMEntryPtr> entries;
    std::optional<RowColumns> columns;
    DMSql::forEachRow(sql, params, [&](const SqlCursor& row) {
        if (!columns || columns->names != row.columnNames()) // found once per statement
            columns.emplace(row);
        entries << fromCursor(row, *columns);
    });
    return entries;
}

// Both arguments go into one arg() call, which fills the two places in a single pass: a "%1"
// inside the condition, as a LIKE pattern may have, stays as written.
QList<DMEntryPtr> DMEntryFetch::entriesWhere(const QString& condition) {
    return entriesWithSQL(QStringLiteral("SELECT %1 WHERE %2").arg(DMEntrySelect, condition), {});
}

DMEntryPtr DMEntryFetch::entryWithKey(const QString& key) {
    const QList<DMEntryPtr> found =
        entriesWithSQL(QStringLiteral("SELECT %1 WHERE e.id = ?;").arg(DMEntrySelect), {key});
    // An unknown key gives a null pointer, not an exception.
    return found.isEmpty() ? DMEntryPtr() : found.first();
}

QList<DMEntryPtr> DMEntryFetch::entries() {
    return entriesWithSQL(QStringLiteral("SELECT %1;").arg(DMEntrySelect), {});
}

QList<DMEntryPtr> DMEntryFetch::favorites() {
    return entriesWithSQL(QStringLiteral("SELECT %1 WHERE e.is_favorite = 1;").arg(DMEntrySelect), {});
}

QList<DMEntryPtr> DMEntryFetch::recentEntries() {
    return entriesWithSQL(
        QStringLiteral("SELECT %1 WHERE et.touched_at IS NOT NULL ORDER BY et.touched_at DESC LIMIT ?;")
            .arg(DMEntrySelect),
        {DMEntry::RecentEntriesLimit});
}

qint64 DMEntryFetch::count() {
    return DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries;"));
}

// A column absent from the map reads as 0, false or an empty string.
DMEntryPtr DMEntryFetch::fromRow(const QVariantMap& row) {
    auto entry = DMEntryPtr::create(row.value(QStringLiteral("type")).toInt());
    entry->setKeyInternal(row.value(QStringLiteral("id")).toString());
    entry->m_name = row.value(QStringLiteral("name")).toString();
    entry->m_categoryId = row.value(QStringLiteral("category_id")).toString();
    entry->m_favorite = row.value(QStringLiteral("is_favorite")).toInt() != 0;
    entry->m_image = row.value(QStringLiteral("image")).toString();
    entry->m_touchedAt = row.value(QStringLiteral("touched_at")).toString();
    entry->m_hasAttachments = row.value(QStringLiteral("has_attachments")).toInt() != 0;
    entry->setStamps(row.value(QStringLiteral("created_at")).toString(),
                     row.value(QStringLiteral("updated_at")).toString());
    entry->m_loadedAssociations = false;
    entry->markStored();
    return entry;
}

// Finding columns by name lets a statement select others before these, as long as the names stay.
DMEntryFetch::RowColumns::RowColumns(const SqlCursor& row)
    : names(row.columnNames()), id(row.columnIndex(u"id")), type(row.columnIndex(u"type")),
      name(row.columnIndex(u"name")), categoryId(row.columnIndex(u"category_id")),
      favorite(row.columnIndex(u"is_favorite")), image(row.columnIndex(u"image")),
      createdAt(row.columnIndex(u"created_at")), updatedAt(row.columnIndex(u"updated_at")),
      touchedAt(row.columnIndex(u"touched_at")), hasAttachments(row.columnIndex(u"has_attachments")) {}

// The indices must come from the same statement as the row. An index of -1 is never passed to the
// cursor; it reads as 0 or an empty string, as a missing key does in fromRow.
DMEntryPtr DMEntryFetch::fromCursor(const SqlCursor& row, const RowColumns& c) {
    const auto integer = [&row](int column) { return column < 0 ? 0 : row.integer(column); };
    const auto text = [&row](int column) { return column < 0 ? QString() : row.text(column); };
    // Categories, images and time stamps repeat from row to row: share their strings.
    const auto shared = [&row](int column) { return column < 0 ? QString() : row.sharedText(column); };
    auto entry = DMEntryPtr::create(int(integer(c.type)));
    entry->setKeyInternal(text(c.id));
    entry->m_name = text(c.name);
    entry->m_categoryId = shared(c.categoryId);
    entry->m_favorite = integer(c.favorite) != 0;
    entry->m_image = shared(c.image);
    entry->m_touchedAt = shared(c.touchedAt);
    entry->m_hasAttachments = integer(c.hasAttachments) != 0;
    entry->setStamps(shared(c.createdAt), shared(c.updatedAt));
    entry->m_loadedAssociations = false;
    entry->markStored();
    return entry;
}
