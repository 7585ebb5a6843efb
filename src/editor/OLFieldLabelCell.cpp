/*
 * Colours label text by adjusting the palette after the base class has filled in the option.
 */
#include "editor/OLFieldLabelCell.h"

QColor OLFieldLabelCell::textColor(bool emphasized) {
    return emphasized ? QColor::fromRgbF(1, 1, 1, 0.8) : QColor::fromRgbF(60 / 255.0, 83 / 255.0, 129 / 255.0, 1);
}

void OLFieldLabelCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const bool emphasized = option->state.testFlag(QStyle::State_Selected);
    // Both roles are set because styles commonly draw selected text with HighlightedText and other
    // text with Text.
    option->palette.setColor(QPalette::Text, textColor(emphasized));
    option->palette.setColor(QPalette::HighlightedText, textColor(emphasized));
}
