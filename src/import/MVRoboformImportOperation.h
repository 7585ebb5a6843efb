#pragma once

#include "import/VendorCSVImportOperation.h"

// Imports the CSV export of RoboForm: a header of eight columns, then rows of at least seven
// taken by position (name, web address, -, login, password, note, folder). A row without a
// web address, login, password and folder becomes a note in "Roboform Notes".
class MVRoboformImportOperation : public VendorCSVImportOperation {
public:
    static constexpr int StatisticsAction = 79;
    static constexpr qsizetype HeaderColumnCount = 8;
    static constexpr qsizetype MinimumRowColumnCount = 7;

    explicit MVRoboformImportOperation(const QUrl& fileURL);

    QString operationName() const override;

protected:
    void readHeader(const CSVRow& header) override;
    void readRow(const CSVRow& row) override;

private:
    LoginLabels m_labels;
    ImportCategory m_roboformNotesCat;
    ImportCategory m_unfiled;
};
