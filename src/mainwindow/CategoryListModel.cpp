/*
 * Serves the category list to its views as a one-column table: rows 0 to 4 come from
 * CategoryListRows, the rows after them from m_categories, which is held in name order. Inserting
 * and resorting sort a copy first, because the begin calls need the row numbers before the list
 * changes. After a category's name has changed, resort has to be called, or order and shown text
 * go stale.
 */
#include "mainwindow/CategoryListModel.h"

#include "mainwindow/CategoryListRows.h"
#include "platform/foundation/Logging.h"
#include "controls/OLTableView.h"

#include <QFont>

#include <QCollator>

#include <algorithm>

namespace {
// Compares by the locale's rules and ignores case. The sort is stable, so categories whose names
// compare equal keep their earlier order.
void sortByName(QList<DMCategoryPtr>& categories) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(categories.begin(), categories.end(), [&collator](const DMCategoryPtr& a, const DMCategoryPtr& b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
}
} // namespace

void CategoryListModel::setCategories(const QList<DMCategoryPtr>& categories) {
    beginResetModel();
    m_categories = categories;
    sortByName(m_categories);
    endResetModel();
}

DMCategoryPtr CategoryListModel::categoryAtRow(int row) const {
    // Fixed rows and negative rows answer null without a warning; only rows past the end are
    // logged. With 3 categories, row 8 gives index 3 and is out of range.
    if (!CategoryListRows::isCategoryRow(row))
        return {};
    const int index = CategoryListRows::categoryIndexForRow(row);
    if (index >= m_categories.size()) {
        qCWarning(lcMainWindow, "Out of bounds index received by objectInCategoriesAtIndex %li", long(index));
        return {};
    }
    return m_categories.at(index);
}

int CategoryListModel::rowForCategory(const DMCategoryPtr& category) const {
    if (!category)
        return -1;
    // An equal key is enough, so a different object for the same category still finds its row.
    for (int i = 0; i < m_categories.size(); ++i)
        if (m_categories.at(i) == category || m_categories.at(i)->key() == category->key())
            return CategoryListRows::rowForCategoryIndex(i);
    return -1;
}

int CategoryListModel::insertCategory(const DMCategoryPtr& category) {
    QList<DMCategoryPtr> sorted = m_categories;
    // Put in front so that the stable sort places it before categories of an equal name.
    sorted.prepend(category);
    sortByName(sorted);
    const int index = int(sorted.indexOf(category));
    const int row = CategoryListRows::rowForCategoryIndex(index);
    beginInsertRows({}, row, row);
    m_categories = sorted;
    endInsertRows();
    return row;
}

void CategoryListModel::removeCategoryRows(const QList<DMCategoryPtr>& gone) {
    for (const DMCategoryPtr& category : gone) {
        // Looked up anew for each category, since every removal shifts the rows behind it.
        // Categories not in the list are skipped.
        const int index = int(m_categories.indexOf(category));
        if (index < 0)
            continue;
        const int row = CategoryListRows::rowForCategoryIndex(index);
        beginRemoveRows({}, row, row);
        m_categories.removeAt(index);
        endRemoveRows();
    }
}

// Expects that only this category is out of place, because a single row move is announced. A
// category not in the list answers -1 and changes nothing.
int CategoryListModel::resort(const DMCategoryPtr& renamed) {
    const int from = int(m_categories.indexOf(renamed));
    QList<DMCategoryPtr> sorted = m_categories;
    sortByName(sorted);
    const int to = int(sorted.indexOf(renamed));
    if (from < 0 || to < 0)
        return -1;
    if (from != to) {
        const int fromRow = CategoryListRows::rowForCategoryIndex(from);
        const int toRow = CategoryListRows::rowForCategoryIndex(to);
        // Qt wants the destination as the row to insert before, counted before the move. From
        // index 1 to 3, row 6 goes to row 8, so 9 is passed; from index 3 to 1, row 8 goes to 6
        // and 6 is passed.
        beginMoveRows({}, fromRow, fromRow, {}, to > from ? toRow + 1 : toRow);
        m_categories = sorted;
        endMoveRows();
    } else {
        m_categories = sorted;
    }
    // A move alone does not tell the views that the name has changed.
    refreshCategory(renamed);
    return CategoryListRows::rowForCategoryIndex(to);
}

void CategoryListModel::refreshCategory(const DMCategoryPtr& category) {
    const int row = rowForCategory(category);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0));
}

int CategoryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : CategoryListRows::rowCount(int(m_categories.size()));
}

int CategoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    // rowCount() includes the five fixed rows, so they are served even without categories. An
    // invalid index has row -1 and ends here.
    if (row < 0 || row >= rowCount()) {
        qCWarning(lcMainWindow, "Out of bounds index within objectValueForTableColumn (category) %li", long(row));
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (CategoryListRows::isCategoryRow(row))
            return m_categories.at(CategoryListRows::categoryIndexForRow(row))->name();
        return CategoryListRows::fixedRowTitle(row);
    case CategoryRole:
        if (CategoryListRows::isCategoryRow(row))
            return QVariant::fromValue(m_categories.at(CategoryListRows::categoryIndexForRow(row)));
        return {};
    case CellIdentifierRole:
        return CategoryListRows::cellIdentifier(row);
    case OLTableView::IsGroupRowRole:
        return CategoryListRows::isGroupRow(row);
    case Qt::FontRole: {
        if (!(CategoryListRows::isGroupRow(row)))
            return {};
        QFont font;
        font.setBold(true);
        return font;
    }
    default:
        return {};
    }
}

Qt::ItemFlags CategoryListModel::flags(const QModelIndex& index) const {
    // The heading stays enabled but cannot be selected.
    if (CategoryListRows::isGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
