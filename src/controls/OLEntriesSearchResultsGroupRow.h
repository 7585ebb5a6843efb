#pragma once

#include <QStyledItemDelegate>

// The look of the "Search Results" heading row of the entry list: the row is filled with
// the adaptive brand blue and its contents draw light-on-dark, as on a selected row.
// Install it for that row with setItemDelegateForRow().
class OLEntriesSearchResultsGroupRow : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The option the contents are drawn with: no selection backdrop, text in the
    // highlighted-text colour.
    static QStyleOptionViewItem emphasizedOption(const QStyleOptionViewItem& option);
};
