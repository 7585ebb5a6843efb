#pragma once

#include "platform/datamodel/DMEntry.h"
#include "platform/sealbase/SqlCursor.h"

// The fetches of stored entries: the statements of DMEntry's queries, all built on
// DMEntrySelect, and the reading of their rows into entries (stored, not loaded: their
// fields and attachments come with loadAssociations). DMEntry's fetch operations forward
// here.
class DMEntryFetch {
public:
    static DMEntryPtr entryWithKey(const QString& key);
    static QList<DMEntryPtr> entries();
    static QList<DMEntryPtr> favorites();
    static QList<DMEntryPtr> recentEntries();
    static QList<DMEntryPtr> entriesWhere(const QString& condition);
    static QList<DMEntryPtr> entriesWithSQL(const QString& sql, const QVariantList& params);
    static qint64 count();

    // The entry of a row keyed by column name.
    static DMEntryPtr fromRow(const QVariantMap& row);
    // Where the columns of DMEntrySelect sit in a statement's rows (-1: not selected).
    struct RowColumns {
        explicit RowColumns(const SqlCursor& row);
        QStringList names; // what the indices were found in
        int id, type, name, categoryId, favorite, image, createdAt, updatedAt, touchedAt, hasAttachments;
    };
    // The entry of the cursor's current row; like fromRow without building a map.
    static DMEntryPtr fromCursor(const SqlCursor& row, const RowColumns& columns);
};
