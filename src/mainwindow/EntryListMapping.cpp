/*
 * Translates row numbers into entries for three list shapes and reads long lists lazily. In Normal
 * and Search mode a null in m_entries marks an unread row, its key stands at the same index of
 * m_unreadKeys, and m_unread counts such rows. read() fills one row when it is asked for;
 * readAll() fills the rest in batches before entries() hands out the list. Both run from const
 * methods, hence the mutable fields. History mode uses m_history instead, which has no unread
 * rows.
 */
#include "mainwindow/EntryListMapping.h"

#include "platform/datamodel/DMSql.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"

#include <QCoreApplication>
#include <QHash>

namespace {
// Unread rows read per statement when all are wanted.
constexpr qsizetype ReadBatch = 500;

// The record of a row whose entry was deleted since the search: a stand-in with its key.
DMEntryPtr goneEntry(const QString& key) {
    // The result must not be null, because a null in m_entries would pass for an unread row.
    return DMEntry::fromRow({{QStringLiteral("id"), key}});
}
} // namespace

void EntryListMapping::appendUnread(const QStringList& keys) {
    if (keys.isEmpty())
        return;
    // The key list exists only while rows are unread. When it starts, it gets one empty string per
    // entry already held, so that both lists keep the same indexes. With 3 entries and 2 new keys
    // it holds three empty strings and the two keys, and m_entries grows to 5 with two nulls at
    // the end.
    if (m_unread == 0)
        m_unreadKeys = QStringList(m_entries.size());
    m_unreadKeys.append(keys);
    m_entries.resize(m_entries.size() + keys.size());
    m_unread += keys.size();
}

QString EntryListMapping::keyAt(qsizetype index) const {
    if (index < 0 || index >= m_entries.size())
        return {};
    if (const DMEntryPtr& entry = m_entries.at(index))
        return entry->key();
    // Once nothing is unread the key list is empty and must not be indexed.
    return m_unread > 0 ? m_unreadKeys.at(index) : QString();
}

void EntryListMapping::read(qsizetype index) const {
    if (m_unread == 0 || index < 0 || index >= m_entries.size() || m_entries.at(index))
        return;
    // Takes the key out and leaves the empty string that a read row has.
    const QString key = std::exchange(m_unreadKeys[index], QString());
    DMEntryPtr entry;
    try {
        entry = DMEntry::entryWithKey(key);
    } catch (const DataModelException& failure) {
        qCWarning(lcMainWindow).noquote() << "Could not read a listed entry:" << failure.what();
    }
    // A deleted entry and a failed read end alike: the row gets a record with just its key and
    // counts as read, so a repaint does not query for it again.
    m_entries[index] = entry ? entry : goneEntry(key);
    if (--m_unread == 0)
        m_unreadKeys.clear();
}

void EntryListMapping::readAll() const {
    if (m_unread == 0)
        return;
    // Rows read singly leave gaps, so the unread ones need not be adjacent and their indexes are
    // collected first.
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (!m_entries.at(i))
            indexes << i;
    for (qsizetype first = 0; first < indexes.size(); first += ReadBatch) {
        // 1,200 unread rows are read as 500, 500 and 200.
        const qsizetype n = std::min(ReadBatch, indexes.size() - first);
        QVariantList keys;
        for (qsizetype i = first; i < first + n; ++i)
            keys << m_unreadKeys.at(indexes.at(i));
        // SQL promises no order for IN and leaves out deleted entries, so the records are looked
        // up by key to fill each row in its place.
        QHash<QString, DMEntryPtr> found;
        try {
            QString marks = QStringLiteral("?");
            // One mark per key: n = 3 gives "?, ?, ?".
            marks += QStringLiteral(", ?").repeated(n - 1);
            for (const DMEntryPtr& entry : DMEntry::getEntriesWithSQL(
                     QStringLiteral("SELECT %1 WHERE e.id IN (%2);").arg(DMEntrySelect, marks), keys))
                found.insert(entry->key(), entry);
        } catch (const DataModelException& failure) {
            // The batch's rows then all become records with just their keys, and the next batch
            // still runs.
            qCWarning(lcMainWindow).noquote() << "Could not read the listed entries:" << failure.what();
        }
        for (qsizetype i = first; i < first + n; ++i) {
            const QString& key = m_unreadKeys.at(indexes.at(i));
            const DMEntryPtr entry = found.value(key);
            m_entries[indexes.at(i)] = entry ? entry : goneEntry(key);
        }
    }
    m_unreadKeys.clear();
    m_unread = 0;
}

int EntryListMapping::rowCount() const {
    switch (m_mode) {
    case Mode::History:
        return int(m_history.size());
    case Mode::Search:
        // The heading counts as a row, so a search without results still has one.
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
        if (row > 0 && row <= m_entries.size()) {
            // Reads this row alone; painting the top of a long search leaves the rows below
            // unread.
            read(row - 1);
            return EntryListItem::of(m_entries.at(row - 1));
        }
        qCWarning(lcMainWindow, "Out of bounds index in %s (search entries) %li", context, long(row));
        return {};
    case Mode::Normal:
        break;
    }
    if (row >= 0 && row < m_entries.size()) {
        read(row);
        return EntryListItem::of(m_entries.at(row));
    }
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
    // Compares pointers, not keys, so a second object for the same record is not found. An unread
    // row holds null and cannot match either; nothing is read to look for it.
    const qsizetype index = m_entries.indexOf(entry);
    return index < 0 ? -1 : rowForListIndex(int(index));
}

QList<DMEntryPtr> EntryListMapping::shownEntries() const {
    if (m_mode != Mode::History)
        return entries();
    QList<DMEntryPtr> shown;
    for (const EntryListItem& item : m_history)
        if (item.entry)
            shown.append(item.entry);
    return shown;
}

int EntryListMapping::countForEntriesList() const {
    // Unread rows count without being read.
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
    // The selected category matters in Normal mode alone; search and history entries use the cell
    // with the category whatever is selected.
    return realCategorySelected ? QStringLiteral("EntryCell") : QStringLiteral("EntryCellWithCategory");
}

// The mode stays as it was, so a caller that changes the kind of list sets it as well.
void EntryListMapping::clear() {
    m_entries.clear();
    m_unreadKeys.clear();
    m_unread = 0;
    m_history.clear();
}

QList<DMEntryPtr> EntryListMapping::indexedEntries() const {
    if (m_mode != Mode::History)
        return entries();
    // Headings keep their place as nulls so that positions equal row numbers. Heading, A, heading,
    // B gives null, A, null, B here, but A, B from shownEntries().
    QList<DMEntryPtr> list;
    list.reserve(m_history.size());
    for (const EntryListItem& item : m_history)
        list.append(item.entry);
    return list;
}
