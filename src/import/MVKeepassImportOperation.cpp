/*
 * Maps rows of five fixed columns to login entries in a single category. The header is checked
 * first and also fetches the category and labels that readRow uses for each entry.
 */
#include "import/MVKeepassImportOperation.h"

#include "import/ISDataFormatException.h"

#include <QCoreApplication>

namespace {
QString trKeepass(const char* text) {
    return QCoreApplication::translate("MVKeepassImportOperation", text);
}
} // namespace

MVKeepassImportOperation::MVKeepassImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process KeePass CSV"),
                                         .hasHeader = true,
                                         .validateColumnCount = true,
                                         .headerStep = true}) {
    setName(operationName());
}

QString MVKeepassImportOperation::operationName() const {
    return trKeepass("Import KeePass CSV");
}

// Checking the header's width is enough for the whole file, because validateColumnCount makes the
// processor hold each row to the same width.
void MVKeepassImportOperation::readHeader(const CSVRow& header) {
    if (header.size() != ColumnCount)
        throw ISDataFormatException(trKeepass("Header row should have 5 columns not %1").arg(header.size()));
    // Fetched after the check, so a file with a wrong header does not reach the category lookup.
    m_importCategory = DMCategory::categoryWithName(QStringLiteral("KeePass"));
    m_labels = loginLabels("Email", true);
}

void MVKeepassImportOperation::readRow(const CSVRow& row) {
    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    if (const CSVCell name = cellAt(row, 0))
        entry->setName(*name);
    // Index 0 is the name, set above as the entry's name and not as a field.
    addColumnFields(*entry, row,
                    {{1, m_labels.login}, {2, m_labels.password}, {3, m_labels.website}, {4, m_labels.note}});
    saveEntry(*entry, m_importCategory);
}
