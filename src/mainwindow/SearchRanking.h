#pragma once

#include "platform/datamodel/DMEntry.h"
#include "mainwindow/SearchRules.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// The search's side that needs no widget, run off the main thread: the results of a text in
// the list's order (favourites first, then by name), and their first rows before the rest.
// The order of every entry is sorted once, with one collation key per entry, and kept as row
// ids; the first rows come from walking that order and asking the database about a few
// entries at a time, so they are shown long before the whole search ends. The whole search is
// the record layer's and decides: when it shows that the kept order is out of date (an entry
// renamed or added), the order is sorted again for the next search.
class SearchRanking {
public:
    // The rows a first answer holds (a screen of the list and some).
    static constexpr int FirstRowsCount = 60;
    // The results handed over as records; those after them as keys, read when shown.
    static constexpr int ReadRowsCount = 200;

    // Answers whether the search is still wanted; checked between the statements.
    using Wanted = std::function<bool()>;

    // The first rows of the results: at most `count` entries, in the list's order. Empty
    // when none were found early (the whole search then gives the first rows).
    QList<DMEntryPtr> firstRows(const QString& text, const SearchRules::Scopes& scopes, int count,
                                const Wanted& wanted);
    // Every result, in the list's order; `first` is what firstRows gave (checks the order).
    QList<DMEntryPtr> allRows(const QString& text, const SearchRules::Scopes& scopes, const QList<DMEntryPtr>& first);

    // The kept order is dropped (at a lock, or after outside changes).
    void invalidate() { m_order.clear(), m_built = false; }
    bool isBuilt() const { return m_built; }
    void build();

private:
    std::vector<qint64> m_order; // row ids of all entries, in the list's order
    bool m_built = false;
};

// The list's order of search results (favourites first, then by name), with one collation key
// per entry; equal keys keep their order.
void sortSearchResults(QList<DMEntryPtr>& entries);
