#pragma once

#include "DMEntry.h"

#include <QAbstractTableModel>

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

private:
    DMEntryPtr m_entry;
};
