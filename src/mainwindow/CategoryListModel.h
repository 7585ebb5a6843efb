#pragma once

#include "platform/datamodel/DMCategory.h"

#include <QAbstractTableModel>
#include <QList>

// The category list: the fixed rows, the heading, then the categories in name order.
class CategoryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CategoryRole = Qt::UserRole + 1;
    static constexpr int CellIdentifierRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;

    const QList<DMCategoryPtr>& categories() const { return m_categories; }
    void setCategories(const QList<DMCategoryPtr>& categories);
    // The category at `row`, or null (fixed rows; out-of-range rows are logged).
    DMCategoryPtr categoryAtRow(int row) const;
    int rowForCategory(const DMCategoryPtr& category) const;
    // Inserts in name order and answers the new row.
    int insertCategory(const DMCategoryPtr& category);
    void removeCategoryRows(const QList<DMCategoryPtr>& gone);
    // Sorts again after a rename; answers the category's new row.
    int resort(const DMCategoryPtr& renamed);
    void refreshCategory(const DMCategoryPtr& category);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<DMCategoryPtr> m_categories;
};
