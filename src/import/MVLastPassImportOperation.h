#pragma once

#include "import/VendorCSVImportOperation.h"

#include <QHash>

// Imports the CSV export of LastPass: one entry per row. The well-known columns (by their
// exact header text) give the name, the category, the favourite flag and fields of fixed
// labels; the "extra" column is one note field or, for a typed secure note, one field per
// "key:value" line; every other column gives fields labelled with its header text.
class MVLastPassImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 79;

    enum ColumnKind { Website, Login, Password, OneTimeCode, Notes, Name, Group, Favorite, Other };

    explicit MVLastPassImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void startFile() override;
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    void addNoteFields(DMEntry& entry, const QString& text);
    DMTypePtr otherColumnLabel(qsizetype column);

    CSVRow m_headerArray;
    QList<int> m_kinds;
    QHash<qsizetype, DMTypePtr> m_columnLabels; // of the Other columns, made when first filled
    LoginLabels m_labels;
    DMTypePtr m_totpLabel;
    ImportCategory m_untitled;
};
