#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What a drag out of the entry list carries: for each dragged entry its index in the list
// and its key. Only keys and indexes travel; the records stay in the window. A drop finds
// the entries again by key, so a list that a reload changed in between cannot swap in
// other entries.
class EntryDragPayload {
public:
    static inline const QString MimeType = QStringLiteral("EntriesTableRowIndexDataType");

    struct Item {
        int index = -1;
        QString key;
        bool operator==(const Item&) const = default;
    };

    static QByteArray encode(const QList<Item>& items);
    // Null for data that is not a payload (damaged, foreign, empty).
    static std::optional<QList<Item>> decode(const QByteArray& bytes);
    // The dragged entries in `list`, or null when an index lies outside the list or a key
    // is no longer in it.
    static std::optional<QList<DMEntryPtr>> resolve(const QList<Item>& items, const QList<DMEntryPtr>& list);
};
