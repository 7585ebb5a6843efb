#pragma once

#include "platform/datamodel/DMEntry.h"

#include <QAbstractTableModel>

#include <functional>

// The rows of the fields table: the shown entry's fields in their order (row = index in
// `fields`), label and value columns. The cells show the rows; the model answers only the
// accessible text, where masked values read as bullets.
class OLFieldsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit OLFieldsTableModel(QObject* parent = nullptr);

    DMEntryPtr entry() const { return m_entry; }
    void setEntry(const DMEntryPtr& entry);
    DMFieldPtr fieldAtRow(int row) const;
    int rowOfField(const DMField* field) const;
    // The fields were added, removed or moved.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Rows are dragged as MyPrivateTableViewDataType and dropped only between rows of this
    // table, while `canMove` answers true; a drop asks `move` to move the first dragged row.
    void setRowMover(std::function<bool()> canMove, std::function<void(int from, int dropRow)> move);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    quint64 dragSource() const { return quint64(quintptr(this)); }

    DMEntryPtr m_entry;
    std::function<bool()> m_canMove;
    std::function<void(int from, int dropRow)> m_move;
};
