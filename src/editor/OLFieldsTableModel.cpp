#include "OLFieldsTableModel.h"

#include "OLFieldCellRules.h"

OLFieldsTableModel::OLFieldsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void OLFieldsTableModel::setEntry(const DMEntryPtr& entry) {
    beginResetModel();
    m_entry = entry;
    endResetModel();
}

void OLFieldsTableModel::reload() {
    beginResetModel();
    endResetModel();
}

DMFieldPtr OLFieldsTableModel::fieldAtRow(int row) const {
    if (!m_entry || row < 0 || row >= m_entry->fields().size())
        return {};
    return m_entry->fields().at(row);
}

int OLFieldsTableModel::rowOfField(const DMField* field) const {
    if (!m_entry)
        return -1;
    const auto& fields = m_entry->fields();
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).data() == field)
            return i;
    return -1;
}

int OLFieldsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_entry ? 0 : int(m_entry->fields().size());
}

int OLFieldsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant OLFieldsTableModel::data(const QModelIndex& index, int role) const {
    const DMFieldPtr field = fieldAtRow(index.row());
    if (!field || role != Qt::AccessibleTextRole)
        return {};
    if (index.column() == 0)
        return field->type() ? field->type()->name() : QString();
    if (field->isMasked())
        return OLFieldCellRules::maskedText(field->value());
    return field->value();
}
