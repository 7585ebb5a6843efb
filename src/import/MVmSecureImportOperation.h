#pragma once

#include "import/VendorCSVImportOperation.h"

// Imports the CSV export of mSecure: a header, then rows whose cells are taken by position
// (category, -, name, note, website, login, password). Nothing in the file is checked: a
// missing cell only leaves out what it would give, and a present cell gives its field even
// when empty. The header makes no progress step.
class MVmSecureImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 80;

    explicit MVmSecureImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    DMCategoryPtr m_importCategory;
    LoginLabels m_labels;
};
