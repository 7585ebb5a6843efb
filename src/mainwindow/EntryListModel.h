#pragma once

#include "mainwindow/EntryListMapping.h"
#include "mainwindow/EntrySortOrder.h"

#include <QAbstractTableModel>

// The entry list over its row mapping. Changes of the lists go through here so that the
// views hear of every inserted, moved and removed row.
class EntryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int EntryRole = Qt::UserRole + 1;
    static constexpr int CellIdentifierRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    const EntryListMapping& mapping() const { return m_mapping; }
    EntryListMapping::Mode mode() const { return m_mapping.mode(); }
    const QList<DMEntryPtr>& entries() const { return m_mapping.entries(); }

    // Whether a real category's entries are shown (the cells then omit the category).
    void setRealCategorySelected(bool on) { m_realCategory = on; }

    // `unreadKeys`: rows after `entries` whose records are read when first asked for.
    void showEntries(const QList<DMEntryPtr>& entries, EntryListMapping::Mode mode = EntryListMapping::Mode::Normal,
                     const QStringList& unreadKeys = {});
    void showHistory(const QList<EntryListItem>& items);
    void clear();

    // Adds these entries after the shown ones (Normal and Search lists).
    void appendEntries(const QList<DMEntryPtr>& more, const QStringList& unreadKeys = {});
    // Inserts in `order` and answers the new row.
    int insertEntry(const DMEntryPtr& entry, EntrySortOrder order);
    // Removes these entries from the shown list.
    void removeEntries(const QList<DMEntryPtr>& gone);
    // Sorts again after a change of `entry`; answers its new row, or -1.
    int resort(const DMEntryPtr& entry, EntrySortOrder order);
    void sortAll(EntrySortOrder order);
    void refreshEntry(const DMEntryPtr& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    EntryListMapping m_mapping;
    bool m_realCategory = false;
};
