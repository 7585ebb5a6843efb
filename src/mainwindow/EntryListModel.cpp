/*
 * Announces every change of the row mapping to the attached views. Each change runs between the
 * matching begin and end calls of Qt's model interface, with row numbers taken from the mapping
 * before the list is touched. New lists, full sorts and insertions into History are resets; other
 * insertions, moves and removals are announced by row. data() pulls one row at a time through the
 * mapping, which is where an unread record gets loaded.
 */
#include "mainwindow/EntryListModel.h"

#include "platform/datamodel/DMCategory.h"
#include "controls/OLTableView.h"

#include <QCoreApplication>
#include <QFont>
#include <QTimer>

namespace {
// Entries freed per turn of the event loop.
constexpr qsizetype ReleaseStep = 4000;

// Frees the records of a list that is no longer shown a step at a time, after the new list is
// shown: freeing a long list at once (a search's 100,000 results) would hold the window up.
void releaseInSteps(QList<DMEntryPtr> entries) {
    // What is left is freed at once when the parameter goes out of scope.
    if (entries.size() <= ReleaseStep)
        return;
    // The zero timer lets pending events, such as painting, run between steps. It is tied to the
    // application, so the release goes on even if the model is gone.
    QTimer::singleShot(0, QCoreApplication::instance(), [entries = std::move(entries)]() mutable {
        // 10,000 entries shrink to 6,000 in the first turn and to 2,000 in the second, which also
        // frees those last ones.
        entries.resize(entries.size() - ReleaseStep);
        releaseInSteps(std::move(entries));
    });
}
} // namespace

void EntryListModel::showEntries(const QList<DMEntryPtr>& entries, EntryListMapping::Mode mode,
                                 const QStringList& unreadKeys) {
    beginResetModel();
    // Moves the old list out without reading its waiting rows, as entries() would. Holding it here
    // keeps clear() from freeing the records before the views have the new list.
    QList<DMEntryPtr> old = m_mapping.takeEntries();
    m_mapping.clear();
    m_mapping.setMode(mode);
    m_mapping.setEntries(entries);
    // Must follow setEntries(), which discards all unread keys.
    m_mapping.appendUnread(unreadKeys);
    endResetModel();
    releaseInSteps(std::move(old));
}

void EntryListModel::showHistory(const QList<EntryListItem>& items) {
    beginResetModel();
    m_mapping.clear();
    m_mapping.setMode(EntryListMapping::Mode::History);
    m_mapping.setHistoryList(items);
    endResetModel();
}

void EntryListModel::clear() {
    beginResetModel();
    m_mapping.clear();
    m_mapping.setMode(EntryListMapping::Mode::Normal);
    endResetModel();
}

void EntryListModel::appendEntries(const QList<DMEntryPtr>& more, const QStringList& unreadKeys) {
    // Nothing to add has to return here, for beginInsertRows() would get a last row before its
    // first.
    if ((more.isEmpty() && unreadKeys.isEmpty()) || m_mapping.mode() == EntryListMapping::Mode::History)
        return;
    // Counts unread rows too. A search with 10 entries fills rows 0 to 10, so 5 more are announced
    // as rows 11 to 15.
    const int first = m_mapping.rowForListIndex(int(m_mapping.entryCount()));
    beginInsertRows({}, first, first + int(more.size() + unreadKeys.size()) - 1);
    // entries() reads the waiting rows before the append; takeEntries() would drop their keys.
    if (m_mapping.hasUnreadRows()) { // never before rows that wait
        m_mapping.entries().append(more);
    } else {
        QList<DMEntryPtr> all = m_mapping.takeEntries();
        all.append(more);
        m_mapping.setEntries(all);
    }
    m_mapping.appendUnread(unreadKeys);
    endInsertRows();
}

int EntryListModel::insertEntry(const DMEntryPtr& entry, EntrySortOrder order) {
    if (m_mapping.mode() == EntryListMapping::Mode::History) {
        beginResetModel();
        // The new entry goes to the very top, above the first heading.
        m_mapping.historyList().prepend(EntryListItem::of(entry));
        endResetModel();
        return 0;
    }
    // Sorts a copy, because beginInsertRows() needs the final row before the list changes.
    QList<DMEntryPtr> sorted = m_mapping.entries();
    // In a stable order the new entry lands above those it ties with.
    sorted.prepend(entry);
    sortEntries(sorted, order);
    const int row = m_mapping.rowForListIndex(int(sorted.indexOf(entry)));
    // One row is announced, so the list must already be in this order; other entries moved by the
    // sort would go unnoticed by the views.
    beginInsertRows({}, row, row);
    m_mapping.setEntries(sorted);
    endInsertRows();
    return row;
}

void EntryListModel::removeEntries(const QList<DMEntryPtr>& gone) {
    for (const DMEntryPtr& entry : gone) {
        // Looked up afresh for each entry, since every removal shifts the rows below it.
        const int row = m_mapping.rowForEntry(entry);
        if (row < 0)
            continue;
        beginRemoveRows({}, row, row);
        if (m_mapping.mode() == EntryListMapping::Mode::History)
            m_mapping.historyList().removeAt(row);
        else
            m_mapping.entries().removeAt(m_mapping.listIndexForRow(row));
        endRemoveRows();
    }
}

int EntryListModel::resort(const DMEntryPtr& entry, EntrySortOrder order) {
    if (m_mapping.mode() == EntryListMapping::Mode::History)
        return m_mapping.rowForEntry(entry);
    const int from = int(m_mapping.entries().indexOf(entry));
    QList<DMEntryPtr> sorted = m_mapping.entries();
    sortEntries(sorted, order);
    const int to = int(sorted.indexOf(entry));
    if (from < 0 || to < 0)
        return -1;
    if (from != to) {
        const int fromRow = m_mapping.rowForListIndex(from);
        const int toRow = m_mapping.rowForListIndex(to);
        // Qt wants the row to insert before, counted before the move. Going down from row 2 to 5
        // passes 6; going up from 5 to 2 passes 2. An unmoved entry must skip this, as Qt refuses
        // a move onto itself.
        beginMoveRows({}, fromRow, fromRow, {}, to > from ? toRow + 1 : toRow);
        m_mapping.setEntries(sorted);
        endMoveRows();
    }
    // Needed without a move too, since the change may show in the row's text.
    refreshEntry(entry);
    return m_mapping.rowForListIndex(to);
}

void EntryListModel::sortAll(EntrySortOrder order) {
    if (m_mapping.mode() == EntryListMapping::Mode::History)
        return;
    beginResetModel();
    // entries() reads the waiting rows first, as the sort looks into every record.
    sortEntries(m_mapping.entries(), order);
    endResetModel();
}

void EntryListModel::refreshEntry(const DMEntryPtr& entry) {
    const int row = m_mapping.rowForEntry(entry);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0));
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a cell, and a table has none.
    return parent.isValid() ? 0 : m_mapping.rowCount();
}

int EntryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        const EntryListItem item = m_mapping.itemAtRow(row);
        if (!item.entry)
            return item.header;
        // Other rows append the category: Bank in Finance reads "Bank — Finance". Setting
        // m_realCategory emits no signal, so set it before the list is shown.
        if (m_realCategory || m_mapping.mode() == EntryListMapping::Mode::Search)
            return item.entry->name();
        const DMCategoryPtr category = item.entry->category();
        return category ? QStringLiteral("%1 \u2014 %2").arg(item.entry->name(), category->name()) : item.entry->name();
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole: {
        const EntryListItem item = m_mapping.itemAtRow(row);
        return item.entry ? item.entry->name() : item.header;
    }
    case EntryRole:
        return QVariant::fromValue(m_mapping.entryAtRow(row));
    case CellIdentifierRole:
        return m_mapping.cellIdentifier(row, m_realCategory);
    case OLTableView::IsGroupRowRole:
        return m_mapping.isGroupRow(row);
    case Qt::FontRole: {
        if (!(m_mapping.isGroupRow(row)))
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
    // Headings cannot be selected, so a selection holds entries alone.
    if (m_mapping.isGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
