/*
 * Lets the base class fill in the model's text for a cell, then overwrites it with the masked form
 * if the row's field is masked.
 */
#include "editor/OLFieldValueTableColumn.h"

#include "editor/OLFieldCellRules.h"

std::optional<QString> OLFieldValueTableColumn::maskedTextForRow(int row) const {
    // Until a fields source is set, a row counts as having no field; calling an empty
    // std::function would throw.
    const DMFieldPtr field = m_fieldAtRow ? m_fieldAtRow(row) : DMFieldPtr();
    if (!field || !field->isMasked())
        return std::nullopt;
    return OLFieldCellRules::maskedText(field->value());
}

void OLFieldValueTableColumn::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (const std::optional<QString> masked = maskedTextForRow(index.row()))
        option->text = *masked;
}
