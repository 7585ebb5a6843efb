#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QString>

// One row of a shown entry list: an entry, or a heading (History's age groups, the
// "Search Results" row).
struct EntryListItem {
    QString header;
    DMEntryPtr entry;

    static EntryListItem heading(const QString& text) { return {text, {}}; }
    static EntryListItem of(const DMEntryPtr& entry) { return {QString(), entry}; }
    bool isHeader() const { return !entry; }
    bool isEmpty() const { return !entry && header.isEmpty(); }
};
