#pragma once

#include "import/VendorCSVImportOperation.h"

// Imports the CSV export of Enpass: no header, rows of any width. A row of two columns is a
// note (its second cell the text); any other row is an item: a title, then label and value
// pairs, where a label starting with "*" is a masked one.
class MVEnpassImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 118;

    explicit MVEnpassImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void startFile() override;
    void readRow(const CSVRow& row) override;

private:
    DMCategoryPtr m_enpassCat;
    DMCategoryPtr m_enpassNoteCat;
};
