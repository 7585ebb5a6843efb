#pragma once

#include "import/CSVImportOperation.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMType.h"
#include "import/ImportCategory.h"

#include <initializer_list>

// The shared part of the importers of other password managers' CSV exports: the reader's
// options, the error a reader failure becomes, the statistics action, and the steps every
// importer takes to build and save an entry from cells.
class VendorCSVImportOperation : public CSVImportOperation {
public:
    struct Settings {
        int statisticsAction = -1;
        // A reader failure becomes a code -13 error with this description ("Unable to
        // process LastPass CSV"); when empty, the reader's own error is passed on.
        QString readerFailureDescription;
        bool hasHeader = true;
        bool validateColumnCount = false;
        // One progress step for the header, after readHeader().
        bool headerStep = true;
    };

    VendorCSVImportOperation(const QUrl& fileURL, Settings settings);

    // The cell is text, and the text is not empty.
    static bool hasValue(const CSVCell& cell) { return cell && !cell->isEmpty(); }
    // The cell at `index`; the null marker where the row is shorter.
    static CSVCell cellAt(const CSVRow& row, qsizetype index);

protected:
    // The steps of a run, on the operation's thread. The start comes inside the import's
    // transaction, before the file is read; the header only when the file has one.
    virtual void startFile() {}
    virtual void readHeader(const CSVRow& header) { (void)header; }
    virtual void readRow(const CSVRow& row) = 0;
    // The records seen so far, the header included: 1 once the header is read, then one
    // more for every data row (counted before readRow()).
    qint64 currentRowCount() const { return m_currentRowCount; }

    void configureProcessor(MVCSVProcessor& processor) override;
    int statisticsAction() const override { return m_settings.statisticsAction; }
    Error errorForReaderFailure(const Error& readerError) const override;

    // The labels of a login: the login label by `loginName`, in the e-mail mode and unmasked
    // when `emailMode`, else found or made by name alone like "Password", "Website" and "Note".
    struct LoginLabels {
        DMTypePtr login, password, website, note;
    };
    static LoginLabels loginLabels(const char* loginName, bool emailMode);

    struct ColumnLabel {
        qsizetype column;
        DMTypePtr label;
    };
    // A field for every listed column whose cell has a value (or, with `keepEmpty`, is text
    // at all), in the order of the list; returns how many were added.
    static int addColumnFields(DMEntry& entry, const CSVRow& row, std::initializer_list<ColumnLabel> columns,
                               bool keepEmpty = false);
    // Turns `entry` into a note of `text`: one field without a label, and the name the
    // data model derives from the text.
    static void makeNote(DMEntry& entry, const QString& text);

private:
    void processorStarted(MVCSVProcessor* processor) final;
    void processorDidReadHeader(MVCSVProcessor* processor, const CSVRow& header) final;
    void processorDidReadRow(MVCSVProcessor* processor, const CSVRow& row) final;

    Settings m_settings;
    qint64 m_currentRowCount = 0;
};
