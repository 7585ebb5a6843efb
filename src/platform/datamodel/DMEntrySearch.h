#pragma once

#include "platform/datamodel/DMEntry.h"

// The text searches over entries: the SQL of each search (the full-text indexes pick the
// candidates, LIKE decides) and the order their results have always come in. DMEntry's
// search operations forward here.
class DMEntrySearch {
public:
    // Entries whose name (`withinEntries`), a field's value (`fields`) or a field's label
    // name (`labels`) holds `text`.
    static QList<DMEntryPtr> entriesForString(const QString& text, bool withinEntries, bool fields, bool labels);
    // Entries other than notes with a field holding `text`, or named with it and having a
    // field with a value.
    static QList<DMEntryPtr> entriesNoNotesExcludingEmptyEntries(const QString& text);
};
