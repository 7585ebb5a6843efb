#pragma once

#include "import/VendorCSVImportOperation.h"

// Imports the CSV export of Bitwarden: a header and rows of exactly ten columns, taken by
// position (folder, favourite, type, name, notes, custom fields, web address, login,
// password, one-time-password secret), or of eleven, as Bitwarden writes today, with a
// `reprompt` column after the custom fields that is skipped. The custom-fields cell holds
// "label: value" lines; the web-address cell one address per line.
class MVBitwardenImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 79;
    static constexpr qsizetype ColumnCount = 10;
    static constexpr qsizetype ColumnCountWithReprompt = 11;

    explicit MVBitwardenImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    LoginLabels m_labels;
    DMTypePtr m_totpLabel, m_hiddenLabel;
    ImportCategory m_unfiled;
    qsizetype m_columnCount = ColumnCount;
};
