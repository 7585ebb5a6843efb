/*
 * Sorts entry lists in place by name or time stamp, and leaves the favorites-first order to
 * sortSearchResults(). The sorts written here are stable, so entries that tie keep their incoming
 * order, which fetches and insertions build on. Every entry must be non-null, as the comparisons
 * read its fields directly.
 */
#include "mainwindow/EntrySortOrder.h"

#include "mainwindow/SearchRanking.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace {
// Large lists: one collation key per entry instead of a collation per comparison.
void sortByNameKeys(QList<DMEntryPtr>& entries, const QCollator& collator) {
    std::vector<std::pair<QCollatorSortKey, DMEntryPtr>> keyed;
    keyed.reserve(size_t(entries.size()));
    for (const DMEntryPtr& entry : std::as_const(entries))
        keyed.emplace_back(collator.sortKey(entry->name()), entry);
    // Compares the keys alone; comparing whole pairs would break ties by pointer and lose the
    // stable order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    // The pairs hold their own pointers, so overwriting the list loses no entry.
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i] = keyed[size_t(i)].second;
}
} // namespace

void sortEntries(QList<DMEntryPtr>& entries, EntrySortOrder order) {
    QCollator collator;
    // "bank" and "Bank" tie under this setting.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    switch (order) {
    case EntrySortOrder::Name:
        sortByNameKeys(entries, collator);
        break;
    case EntrySortOrder::TouchedDescending:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const DMEntryPtr& a, const DMEntryPtr& b) { return a->touched_at() > b->touched_at(); });
        break;
    case EntrySortOrder::CreatedDescending:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const DMEntryPtr& a, const DMEntryPtr& b) { return a->created_at() > b->created_at(); });
        break;
    case EntrySortOrder::UpdatedDescending:
        std::stable_sort(entries.begin(), entries.end(),
                         [](const DMEntryPtr& a, const DMEntryPtr& b) { return a->updated_at() > b->updated_at(); });
        break;
    case EntrySortOrder::FavoritesFirst:
        sortSearchResults(entries);
        break;
    }
}

EntrySortOrder journalSortOrder(qint64 preference) {
    // Any non-zero value, negative ones included, selects the update time.
    return preference != 0 ? EntrySortOrder::UpdatedDescending : EntrySortOrder::CreatedDescending;
}
