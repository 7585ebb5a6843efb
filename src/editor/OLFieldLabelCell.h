#pragma once

#include <QStyledItemDelegate>

// The label column's text in tables drawn by item (not by cell widget): light text on a
// selected row, the label blue otherwise.
class OLFieldLabelCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor textColor(bool emphasized);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
