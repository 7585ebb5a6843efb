#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QList>

// The orders of the shown entry list.
enum class EntrySortOrder {
    Name, // name, ascending, case-insensitive in the user's locale
    TouchedDescending,
    CreatedDescending,
    UpdatedDescending,
    FavoritesFirst, // favourites first, then by name (search results)
};

// Sorts stably; equal keys keep their order.
void sortEntries(QList<DMEntryPtr>& entries, EntrySortOrder order);

// The Journal's order for the user default value (0: by creation, else by last change).
EntrySortOrder journalSortOrder(qint64 preference);
