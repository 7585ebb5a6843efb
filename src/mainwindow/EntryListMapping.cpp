#include "EntryListMapping.h"

#include "Logging.h"

#include <QCoreApplication>

int EntryListMapping::rowCount() const {
    switch (m_mode) {
    case Mode::History:
        return int(m_history.size());
    case Mode::Search:
        return int(m_entries.size()) + 1;
    case Mode::Normal:
        break;
    }
    return int(m_entries.size());
}

EntryListItem EntryListMapping::itemAtRow(int row, const char* context) const {
    switch (m_mode) {
    case Mode::History:
        if (row >= 0 && row < m_history.size())
            return m_history.at(row);
        qCWarning(lcMainWindow, "Out of bounds index for %s (historyList) %li", context, long(row));
        return {};
    case Mode::Search:
        if (row == 0)
            return EntryListItem::heading(QCoreApplication::translate("EditWindowController", "Search Results"));
        if (row > 0 && row <= m_entries.size())
            return EntryListItem::of(m_entries.at(row - 1));
        qCWarning(lcMainWindow, "Out of bounds index in %s (search entries) %li", context, long(row));
        return {};
    case Mode::Normal:
        break;
    }
    if (row >= 0 && row < m_entries.size())
        return EntryListItem::of(m_entries.at(row));
    qCWarning(lcMainWindow, "Out of bounds index in %s (entries) %li", context, long(row));
    return {};
}

bool EntryListMapping::isGroupRow(int row) const {
    switch (m_mode) {
    case Mode::History:
        if (row < 0 || row >= m_history.size()) {
            qCWarning(lcMainWindow, "Out of bounds in isGroupRow (history) %li", long(row));
            return false;
        }
        return m_history.at(row).isHeader();
    case Mode::Search:
        return row == 0;
    case Mode::Normal:
        break;
    }
    return false;
}

int EntryListMapping::rowForEntry(const DMEntryPtr& entry) const {
    if (!entry)
        return -1;
    if (m_mode == Mode::History) {
        for (int i = 0; i < m_history.size(); ++i)
            if (m_history.at(i).entry == entry)
                return i;
        return -1;
    }
    const qsizetype index = m_entries.indexOf(entry);
    return index < 0 ? -1 : rowForListIndex(int(index));
}

QList<DMEntryPtr> EntryListMapping::shownEntries() const {
    if (m_mode != Mode::History)
        return m_entries;
    QList<DMEntryPtr> shown;
    for (const EntryListItem& item : m_history)
        if (item.entry)
            shown.append(item.entry);
    return shown;
}

int EntryListMapping::countForEntriesList() const {
    if (m_mode != Mode::History)
        return int(m_entries.size());
    int count = 0;
    for (const EntryListItem& item : m_history)
        count += item.entry ? 1 : 0;
    return count;
}

QString EntryListMapping::cellIdentifier(int row, bool realCategorySelected) const {
    switch (m_mode) {
    case Mode::History: {
        if (row < 0 || row >= m_history.size()) {
            qCWarning(lcMainWindow, "Out of bounds index in viewForTableColumn (history) %li", long(row));
            return {};
        }
        return m_history.at(row).isHeader() ? QStringLiteral("GroupCellViewIdentifier")
                                            : QStringLiteral("EntryCellWithCategory");
    }
    case Mode::Search:
        return row == 0 ? QStringLiteral("SearchResultGroupCellIdentifier") : QStringLiteral("EntryCellWithCategory");
    case Mode::Normal:
        break;
    }
    return realCategorySelected ? QStringLiteral("EntryCell") : QStringLiteral("EntryCellWithCategory");
}

void EntryListMapping::clear() {
    m_entries.clear();
    m_history.clear();
}

QList<DMEntryPtr> EntryListMapping::indexedEntries() const {
    if (m_mode != Mode::History)
        return m_entries;
    QList<DMEntryPtr> list;
    list.reserve(m_history.size());
    for (const EntryListItem& item : m_history)
        list.append(item.entry);
    return list;
}
