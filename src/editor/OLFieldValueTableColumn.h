#pragma once

#include "platform/datamodel/DMField.h"

#include <QStyledItemDelegate>

#include <functional>

// The value column of tables drawn by item: a masked field's value is drawn as bullets, every
// other value as the model gives it.
class OLFieldValueTableColumn : public QStyledItemDelegate {
    Q_OBJECT
public:
    using FieldAtRow = std::function<DMFieldPtr(int row)>;
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fields shown, one per row (the fields controller's arranged objects).
    void setFieldsController(FieldAtRow fieldAtRow) { m_fieldAtRow = std::move(fieldAtRow); }

    // The text the row's cell draws; none when the row has no field (the model's own text).
    std::optional<QString> maskedTextForRow(int row) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    FieldAtRow m_fieldAtRow;
};
