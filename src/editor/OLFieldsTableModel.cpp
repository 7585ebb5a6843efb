/*
 * Presents an entry's fields as table rows that can be dragged to a new position. It keeps no copy
 * of the rows but reads the entry's own list, so a change to that list has to be followed by
 * reload(). A drag packs the row numbers together with a mark of this model; canDropMimeData()
 * checks that mark, and dropMimeData() leaves the move itself to the callback from setRowMover().
 */
#include "editor/OLFieldsTableModel.h"

#include "platform/foundation/Logging.h"
#include "editor/OLFieldCellRules.h"
#include "editor/OLFieldCommandRules.h"

#include <QMimeData>

OLFieldsTableModel::OLFieldsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void OLFieldsTableModel::setEntry(const DMEntryPtr& entry) {
    beginResetModel();
    m_entry = entry;
    endResetModel();
}

void OLFieldsTableModel::reload() {
    // Nothing changes between the two calls, as the entry's list is already different; the reset
    // makes attached views read all rows again and drops their selection.
    beginResetModel();
    endResetModel();
}

DMFieldPtr OLFieldsTableModel::fieldAtRow(int row) const {
    // The range check also covers an invalid index passed to data(), whose row is -1.
    if (!m_entry || row < 0 || row >= m_entry->fields().size())
        return {};
    return m_entry->fields().at(row);
}

int OLFieldsTableModel::rowOfField(const DMField* field) const {
    if (!m_entry)
        return -1;
    const auto& fields = m_entry->fields();
    // Compares addresses, not contents, so an equal copy of a field is not found and gives -1.
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).data() == field)
            return i;
    return -1;
}

int OLFieldsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell is asked for children, and a flat table has none.
    return parent.isValid() || !m_entry ? 0 : int(m_entry->fields().size());
}

int OLFieldsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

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

void OLFieldsTableModel::setRowMover(std::function<bool()> canMove, std::function<void(int from, int dropRow)> move) {
    m_canMove = std::move(canMove);
    m_move = std::move(move);
}

Qt::ItemFlags OLFieldsTableModel::flags(const QModelIndex& index) const {
    // A gap between rows reaches the model as the invalid index. Only that index accepts drops,
    // which keeps rows from being dropped onto each other.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList OLFieldsTableModel::mimeTypes() const {
    return {MyPrivateTableViewDataType};
}

QMimeData* OLFieldsTableModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    // A selected row arrives as one index per column, so repeats are skipped: (2,0) and (2,1) give
    // just row 2.
    for (const QModelIndex& index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    if (rows.isEmpty())
        return nullptr;
    // Puts the topmost dragged row first, whatever the order of selection; dropMimeData() moves
    // the first one.
    std::sort(rows.begin(), rows.end());
    auto* data = new QMimeData;
    data->setData(MyPrivateTableViewDataType, OLFieldCommandRules::encodeRowIndexes({dragSource(), rows}));
    return data;
}

bool OLFieldsTableModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                         const QModelIndex& parent) const {
    (void)column;
    // Only between rows (a drop onto a row comes with no row and that row as parent).
    if (!data || action != Qt::MoveAction || row < 0 || parent.isValid() || !m_canMove || !m_canMove())
        return false;
    if (!data->hasFormat(MyPrivateTableViewDataType))
        return false;
    const auto dragged = OLFieldCommandRules::decodeRowIndexes(data->data(MyPrivateTableViewDataType));
    // The mark is the model's own address, so rows dragged from the model of another table are
    // refused.
    return dragged && dragged->source == dragSource() && !dragged->rows.isEmpty();
}

bool OLFieldsTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                      const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent)) {
        // Logs only data of the right type that cannot be decoded; refusing a readable drag is
        // ordinary and stays silent.
        if (data && data->hasFormat(MyPrivateTableViewDataType) &&
            !OLFieldCommandRules::decodeRowIndexes(data->data(MyPrivateTableViewDataType)))
            qCWarning(lcEditor) << "Error unarchiving rowData while accepting drop:"
                                << "not a list of rows";
        return false;
    }
    const auto dragged = OLFieldCommandRules::decodeRowIndexes(data->data(MyPrivateTableViewDataType));
    // canDropMimeData() has already established that the data decodes and holds at least one row,
    // which both this line and the one above depend on.
    const int from = dragged->rows.first();
    // The target is the gap above that row, counted before the move: dragging row 1 to just below
    // row 3 calls m_move(1, 4).
    if (m_move)
        m_move(from, row);
    return true;
}
