#pragma once

#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMType.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStyledItemDelegate>

// The rows of the labels sheet's table: one label a row, in the sheet's order, with its
// name and mode (both editable) and its usage count.
class OLTypesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, ModeColumn = 1, FrequencyColumn = 2, ColumnCount };

    explicit OLTypesTableModel(QObject* parent = nullptr);

    const QList<DMTypePtr>& arrangedTypes() const { return m_types; }
    void setArrangedTypes(const QList<DMTypePtr>& types);
    // The modes the mode column offers.
    const QList<DMModePtr>& modes() const { return m_modes; }
    void setModes(const QList<DMModePtr>& modes) { m_modes = modes; }
    QString modeName(int value) const;
    DMTypePtr typeAtRow(int row) const;
    int rowForType(const DMTypePtr& type) const { return int(m_types.indexOf(type)); }
    // Shows the label's current values again.
    void refreshType(const DMTypePtr& type);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<DMTypePtr> m_types;
    QList<DMModePtr> m_modes;
};

// Chooses a label's mode in the table with a pop-up of the model's modes.
class OLTypesModeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
