/*
 * Sits between the CSV reader's callbacks and a vendor's importer: it keeps the record count, then
 * hands the header and each row to the subclass hooks. The settings given at construction steer
 * the reader, the header's progress step and the error of a failed read. The static helpers turn
 * cells into labelled fields without knowing the vendor.
 */
#include "import/VendorCSVImportOperation.h"

#include "import/ImportServiceErrorDomain.h"

VendorCSVImportOperation::VendorCSVImportOperation(const QUrl& fileURL, Settings settings)
    : CSVImportOperation(fileURL), m_settings(std::move(settings)) {}

CSVCell VendorCSVImportOperation::cellAt(const CSVRow& row, qsizetype index) {
    // A row of 5 cells has indexes 0 to 4, so index 5 gives null instead of an out-of-range
    // access.
    if (index < 0 || index >= row.size())
        return std::nullopt;
    return row.at(index);
}

void VendorCSVImportOperation::processorStarted(MVCSVProcessor* processor) {
    (void)processor;
    m_currentRowCount = 0;
    startFile();
}

void VendorCSVImportOperation::processorDidReadHeader(MVCSVProcessor* processor, const CSVRow& header) {
    (void)processor;
    // Set before readHeader(), so an error raised there can already report record 1; if it throws,
    // the progress step below is not made.
    m_currentRowCount = 1;
    readHeader(header);
    if (m_settings.headerStep)
        postIncrement();
}

void VendorCSVImportOperation::processorDidReadRow(MVCSVProcessor* processor, const CSVRow& row) {
    (void)processor;
    ++m_currentRowCount;
    readRow(row);
}

void VendorCSVImportOperation::configureProcessor(MVCSVProcessor& processor) {
    processor.setHasHeader(m_settings.hasHeader);
    processor.setValidateColumnCount(m_settings.validateColumnCount);
    // A backslash is ordinary text, so a value that contains one keeps it.
    processor.setRecognizesBackslashesAsEscapes(false);
}

Error VendorCSVImportOperation::errorForReaderFailure(const Error& readerError) const {
    if (m_settings.readerFailureDescription.isEmpty())
        return readerError;
    return ImportServiceError::reader(m_settings.readerFailureDescription, readerError);
}

VendorCSVImportOperation::LoginLabels VendorCSVImportOperation::loginLabels(const char* loginName, bool emailMode) {
    return {emailMode ? label(loginName, DMModeEmailMode, false) : label(loginName), label("Password"),
            label("Website"), label("Note")};
}

int VendorCSVImportOperation::addColumnFields(DMEntry& entry, const CSVRow& row,
                                              std::initializer_list<ColumnLabel> columns, bool keepEmpty) {
    int added = 0;
    for (const ColumnLabel& column : columns) {
        const CSVCell value = cellAt(row, column.column);
        // For the cells "x", "" and null, one field is added normally and two with keepEmpty; null
        // never adds one.
        if (value && (keepEmpty || !value->isEmpty())) {
            addField(entry, column.label, *value);
            ++added;
        }
    }
    return added;
}

void VendorCSVImportOperation::makeNote(DMEntry& entry, const QString& text) {
    entry.setType(DMEntry::EntryTypeNote);
    auto field = DMFieldPtr::create();
    field->setValue(text);
    entry.addFieldObject(field);
    // Read after setValue(), since the title comes from the text; it replaces any name set before.
    entry.setName(field->title());
}
