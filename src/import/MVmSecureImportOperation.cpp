/*
 * Builds one entry per mSecure row from fixed cell positions, using cellAt() so that short rows
 * are accepted. The fallback category and the labels are made in readHeader(), so the header has
 * to come before the first row.
 */
#include "import/MVmSecureImportOperation.h"

#include <QCoreApplication>

MVmSecureImportOperation::MVmSecureImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process mSecure CSV"),
                                         .hasHeader = true,
                                         .validateColumnCount = false,
                                         .headerStep = false}) {
    setName(operationName());
}

QString MVmSecureImportOperation::operationName() const {
    return QCoreApplication::translate("MVmSecureImportOperation", "Import mSecure CSV");
}

void MVmSecureImportOperation::readHeader(const CSVRow& header) {
    (void)header; // neither its texts nor its width matter
    m_importCategory = DMCategory::categoryWithName(QStringLiteral("mSecure"));
    m_labels = loginLabels("Email", true);
}

void MVmSecureImportOperation::readRow(const CSVRow& row) {
    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    const CSVCell category = cellAt(row, 0);
    if (const CSVCell name = cellAt(row, 2))
        entry->setName(*name);
    // Fields are added in the order of this list, so the note comes before the website and the
    // login.
    addColumnFields(*entry, row,
                    {{3, m_labels.note}, {4, m_labels.website}, {5, m_labels.login}, {6, m_labels.password}}, true);
    // The fallback serves only a null or absent cell; an empty category text is still passed to
    // categoryWithName().
    saveEntry(*entry, category ? DMCategory::categoryWithName(*category) : m_importCategory);
}
