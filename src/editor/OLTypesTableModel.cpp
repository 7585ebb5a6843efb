/*
 * Presents an already sorted list of labels as a table and writes edits straight into the label
 * objects. It neither sorts nor saves: the order comes in through setArrangedTypes, and storing a
 * change is left to whoever watches the labels. The mode column shows a name but is edited as a
 * number, and the delegate's pop-up translates between the two.
 */
#include "editor/OLTypesTableModel.h"

#include <QComboBox>

OLTypesTableModel::OLTypesTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void OLTypesTableModel::setArrangedTypes(const QList<DMTypePtr>& types) {
    // A full reset makes views drop their selection and open editors, so a caller that wants to
    // keep the selection must restore it afterwards.
    beginResetModel();
    m_types = types;
    endResetModel();
}

// A mode missing from the loaded list, or asked for before setModes, falls back to its standard
// name.
QString OLTypesTableModel::modeName(int value) const {
    for (const DMModePtr& mode : m_modes)
        if (mode->value() == value)
            return mode->name();
    return DMMode::standardName(value);
}

// Out-of-range rows give null. An invalid index has row -1, so data() and setData() rely on this
// check for it too.
DMTypePtr OLTypesTableModel::typeAtRow(int row) const {
    return row >= 0 && row < m_types.size() ? m_types.at(row) : DMTypePtr();
}

void OLTypesTableModel::refreshType(const DMTypePtr& type) {
    const int row = rowForType(type);
    // rowForType gives -1 for a label that is not shown, and then no signal is sent.
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int OLTypesTableModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has to report 0 for the table to stay flat.
    return parent.isValid() ? 0 : int(m_types.size());
}

int OLTypesTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OLTypesTableModel::data(const QModelIndex& index, int role) const {
    const DMTypePtr type = typeAtRow(index.row());
    if (!type)
        return {};
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return type->name();
        break;
    case ModeColumn:
        if (role == Qt::DisplayRole)
            return modeName(type->mode());
        // Editing works with the mode's number, which the delegate looks up among its pop-up
        // entries.
        if (role == Qt::EditRole)
            return type->mode();
        break;
    case FrequencyColumn:
        if (role == Qt::DisplayRole)
            return type->frequency();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

bool OLTypesTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const DMTypePtr type = typeAtRow(index.row());
    if (!type || role != Qt::EditRole)
        return false;
    // The setters act on the shared label object, so its watchers react during this call, before
    // dataChanged is emitted.
    if (index.column() == NameColumn)
        type->setName(value.toString());
    else if (index.column() == ModeColumn)
        type->setMode(value.toInt());
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant OLTypesTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Label");
    case ModeColumn:
        return tr("Mode");
    case FrequencyColumn:
        return tr("Used");
    default:
        return {};
    }
}

Qt::ItemFlags OLTypesTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == NameColumn || index.column() == ModeColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QWidget* OLTypesModeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
    auto* popup = new QComboBox(parent);
    if (const auto* model = qobject_cast<const OLTypesTableModel*>(index.model()))
        for (const DMModePtr& mode : model->modes())
            popup->addItem(mode->name(), mode->value());
    return popup;
}

void OLTypesModeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* popup = static_cast<QComboBox*>(editor);
    // A mode that is not among the entries gives index -1, which leaves the pop-up without a
    // choice.
    popup->setCurrentIndex(popup->findData(index.data(Qt::EditRole)));
}

void OLTypesModeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    const auto* popup = static_cast<QComboBox*>(editor);
    // With no choice made nothing is written, so a label whose mode is not offered keeps it when
    // the editor closes.
    if (popup->currentIndex() >= 0)
        model->setData(index, popup->currentData(), Qt::EditRole);
}
