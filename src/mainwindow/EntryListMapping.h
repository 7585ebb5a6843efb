#pragma once

#include "mainwindow/EntryListItem.h"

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

    // The entries of the Normal and Search lists (unread rows are read first).
    const QList<DMEntryPtr>& entries() const {
        readAll();
        return m_entries;
    }
    QList<DMEntryPtr>& entries() {
        readAll();
        return m_entries;
    }
    void setEntries(const QList<DMEntryPtr>& entries) {
        m_entries = entries;
        m_unreadKeys.clear();
        m_unread = 0;
    }
    // Adds rows after the entries whose records are read when first asked for (a long
    // search's results beyond its first rows): only their keys are held till then.
    void appendUnread(const QStringList& keys);
    bool hasUnreadRows() const { return m_unread > 0; }
    // The key of entries[index], read or not.
    QString keyAt(qsizetype index) const;
    // The entries read so far (unread rows are null), and the whole list taken out unread.
    const QList<DMEntryPtr>& readEntries() const { return m_entries; }
    QList<DMEntryPtr> takeEntries() {
        m_unreadKeys.clear();
        m_unread = 0;
        return std::exchange(m_entries, {});
    }
    // The number of entries of the Normal and Search lists, read or not.
    qsizetype entryCount() const { return m_entries.size(); }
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
    void read(qsizetype index) const;
    void readAll() const;

    Mode m_mode = Mode::Normal;
    mutable QList<DMEntryPtr> m_entries;
    mutable QStringList m_unreadKeys; // beside m_entries while rows are unread (read ones: empty)
    mutable qsizetype m_unread = 0;
    QList<EntryListItem> m_history;
};
