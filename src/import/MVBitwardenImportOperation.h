#pragma once

#include "VendorCSVImportOperation.h"

// Imports the CSV export of Bitwarden: a header and rows of exactly ten columns, taken by
// position (folder, favourite, type, name, notes, custom fields, web address, login,
// password, one-time-password secret). The custom-fields cell holds "label: value" lines.
class MVBitwardenImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 79;
    static constexpr qsizetype ColumnCount = 10;

    explicit MVBitwardenImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    LoginLabels m_labels;
    DMTypePtr m_totpLabel, m_hiddenLabel;
    ImportCategory m_unfiled;
};
