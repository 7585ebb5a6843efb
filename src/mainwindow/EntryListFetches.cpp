/*
 * Fetches the records for each kind of entry list and puts them in display order. The plain lists
 * go through sortEntries() after the fetch, so the order of a query matters there just for ties.
 * History is different: it runs one query per age group, keeps each query's own order and flattens
 * the groups into headings and entries.
 */
#include "mainwindow/EntryListFetches.h"

#include <QCoreApplication>

QList<DMEntryPtr> EntryListFetches::favorites() {
    QList<DMEntryPtr> entries = DMEntry::getFavorites();
    sortEntries(entries, EntrySortOrder::Name);
    return entries;
}

QList<DMEntryPtr> EntryListFetches::recents() {
    QList<DMEntryPtr> entries = DMEntry::getRecentEntries();
    sortEntries(entries, EntrySortOrder::TouchedDescending);
    return entries;
}

QString EntryListFetches::journalStatement() {
    // DMEntrySelect must supply the columns, the FROM part and the alias e. The ? is filled by
    // journalParameters(), so change the two together.
    return QStringLiteral("SELECT %1 WHERE e.type = ? ORDER BY e.created_at DESC;").arg(DMEntrySelect);
}

QVariantList EntryListFetches::journalParameters() {
    return {int(DMEntry::EntryTypeNote)};
}

QList<DMEntryPtr> EntryListFetches::journal(EntrySortOrder order) {
    QList<DMEntryPtr> entries = DMEntry::getEntriesWithSQL(journalStatement(), journalParameters());
    // With a stable order, entries that tie keep the statement's order, the newest created first.
    sortEntries(entries, order);
    return entries;
}

QList<DMEntryPtr> EntryListFetches::categoryEntries(const DMCategoryPtr& category) {
    // The category must not be null. Its associations are loaded before entries() is read, and the
    // sort works on a copy, so the category's own list keeps its order.
    category->loadAssociations();
    QList<DMEntryPtr> entries = category->entries();
    sortEntries(entries, EntrySortOrder::Name);
    return entries;
}

const QList<EntryListFetches::HistoryBucket>& EntryListFetches::historyBuckets() {
    // Each lower bound is the next group's upper bound, so no entry shows twice: one updated 45
    // days ago falls in the second group. The last group has no lower bound and starts with the
    // entries touched longest ago.
    static const QList<HistoryBucket> buckets = {
        {QT_TRANSLATE_NOOP("EditWindowController", "Within last 30 days"),
         QStringLiteral("e.updated_at >= date('now', '-30 days') AND e.updated_at < datetime('now') "
                        "ORDER BY e.updated_at DESC")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Older than 30 days"),
         QStringLiteral("e.updated_at >= date('now', '-60 days') AND e.updated_at < date('now', '-30 days') "
                        "ORDER BY e.updated_at DESC")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Older than 60 days"),
         QStringLiteral("e.updated_at >= date('now', '-180 days') AND e.updated_at < date('now', '-60 days') "
                        "ORDER BY e.updated_at DESC")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Older than 180 days"),
         QStringLiteral("e.updated_at >= date('now', '-365 days') AND e.updated_at < date('now', '-180 days') "
                        "ORDER BY e.updated_at DESC")},
        {QT_TRANSLATE_NOOP("EditWindowController", "Older than a year"),
         QStringLiteral("e.updated_at < date('now', '-365 days') ORDER BY et.touched_at ASC, e.updated_at DESC")},
    };
    return buckets;
}

QList<EntryListItem> EntryListFetches::history() {
    QList<EntryListItem> items;
    for (const HistoryBucket& bucket : historyBuckets()) {
        const QList<DMEntryPtr> entries = DMEntry::getEntriesWhere(bucket.condition);
        if (entries.isEmpty())
            continue;
        // The table holds untranslated text; translating here lets each fetch follow the current
        // language.
        items.append(EntryListItem::heading(QCoreApplication::translate("EditWindowController", bucket.header)));
        for (const DMEntryPtr& entry : entries)
            items.append(EntryListItem::of(entry));
    }
    return items;
}
