#pragma once

#include "import/VendorCSVImportOperation.h"

// Imports a KeePass CSV export of exactly five columns (name, login, password, website,
// note), taken by position; every entry goes into the category "KeePass".
class MVKeepassImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 79;
    static constexpr qsizetype ColumnCount = 5;

    explicit MVKeepassImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    DMCategoryPtr m_importCategory;
    LoginLabels m_labels;
};
