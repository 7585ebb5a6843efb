#pragma once

#include "import/VendorCSVImportOperation.h"

// Imports the CSV export of Keeper: no header; by position the folder, title, login,
// password, web address, notes and shared folder, then custom label and value pairs. A row
// of two columns is a note in the folder of its first cell.
class MVKeeperImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 88;

    explicit MVKeeperImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void startFile() override;
    void readRow(const CSVRow& row) override;

private:
    LoginLabels m_labels;
    ImportCategory m_unfiled;
};
