#pragma once

#include "EntryListItem.h"

#include <QList>

// How the rows of the entry list map onto the lists behind it:
// - Normal: row r shows entries[r];
// - Search: row 0 is the "Search Results" heading, row r shows entries[r - 1];
// - History: row r shows historyList[r], a heading or an entry.
// Rows outside the list are logged and read as empty, never an error.
class EntryListMapping {
public:
    enum class Mode { Normal, Search, History };

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }

    const QList<DMEntryPtr>& entries() const { return m_entries; }
    QList<DMEntryPtr>& entries() { return m_entries; }
    void setEntries(const QList<DMEntryPtr>& entries) { m_entries = entries; }
    const QList<EntryListItem>& historyList() const { return m_history; }
    QList<EntryListItem>& historyList() { return m_history; }
    void setHistoryList(const QList<EntryListItem>& items) { m_history = items; }

    int rowCount() const;
    // The item of a row; `context` names the caller in the out-of-range log line.
    EntryListItem itemAtRow(int row, const char* context = "objectValueForTableColumn") const;
    DMEntryPtr entryAtRow(int row, const char* context = "objectValueForTableColumn") const {
        return itemAtRow(row, context).entry;
    }
    bool isGroupRow(int row) const;
    // The row that shows `entry`, or -1.
    int rowForEntry(const DMEntryPtr& entry) const;
    // The row of entries[index] (History: of historyList[index]).
    int rowForListIndex(int index) const { return m_mode == Mode::Search ? index + 1 : index; }
    int listIndexForRow(int row) const { return m_mode == Mode::Search ? row - 1 : row; }
    // The list that list indexes count in: the History list (null for its headings) or
    // `entries`.
    QList<DMEntryPtr> indexedEntries() const;
    // Every entry the list shows, in row order.
    QList<DMEntryPtr> shownEntries() const;
    // The number shown under the list: the number of entries shown.
    int countForEntriesList() const;
    QString cellIdentifier(int row, bool realCategorySelected) const;
    void clear();

private:
    Mode m_mode = Mode::Normal;
    QList<DMEntryPtr> m_entries;
    QList<EntryListItem> m_history;
};
