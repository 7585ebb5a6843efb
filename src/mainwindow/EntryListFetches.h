#pragma once

#include "platform/datamodel/DMCategory.h"
#include "mainwindow/EntryListItem.h"
#include "mainwindow/EntrySortOrder.h"

#include <QList>
#include <QString>
#include <QVariantList>

// What each fixed row and each category shows in the entry list, fetched and sorted.
class EntryListFetches {
public:
    struct HistoryBucket {
        const char* header; // translated in the EditWindowController context
        QString condition;  // code-owned condition with its own ordering
    };

    static QList<DMEntryPtr> favorites();
    static QList<DMEntryPtr> recents();
    static QList<DMEntryPtr> journal(EntrySortOrder order);
    // The category's entries, its associations loaded.
    static QList<DMEntryPtr> categoryEntries(const DMCategoryPtr& category);
    // The History list: per non-empty age group its heading, then its entries.
    static QList<EntryListItem> history();

    // The Journal's statement (on DMEntrySelect) and its bound value (notes).
    static QString journalStatement();
    static QVariantList journalParameters();
    static const QList<HistoryBucket>& historyBuckets();
};
