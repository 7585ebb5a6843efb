/*
 * Builds entries from rows that have no header to explain them, so the width of each row decides
 * how it is read. startFile fetches the two target categories, and readRow saves each entry into
 * one of them.
 */
#include "import/MVEnpassImportOperation.h"

#include "import/ImportTextRules.h"

#include <QCoreApplication>

MVEnpassImportOperation::MVEnpassImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process Enpass CSV"),
                                         .hasHeader = false,
                                         .validateColumnCount = false,
                                         .headerStep = true}) {
    setName(operationName());
}

QString MVEnpassImportOperation::operationName() const {
    return QCoreApplication::translate("MVEnpassImportOperation", "Import Enpass CSV");
}

void MVEnpassImportOperation::startFile() {
    // Inside the import's transaction, before the file is read; also when a file has no row for one.
    m_enpassCat = DMCategory::categoryWithName(QStringLiteral("Enpass Import"));
    m_enpassNoteCat = DMCategory::categoryWithName(QStringLiteral("Enpass Notes Import"));
}

void MVEnpassImportOperation::readRow(const CSVRow& row) {
    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    // An item with a title and one label and value pair already needs three cells, so a width of
    // two can mark a note. A null text cell becomes empty text.
    if (row.size() == 2) {
        makeNote(*entry, row.at(1).value_or(QString()));
        saveEntry(*entry, m_enpassNoteCat);
        return;
    }
    if (const CSVCell name = cellAt(row, 0))
        entry->setName(*name);
    // Pairs start at index 1, after the title. The row "Bank, User, ann, *PIN, 1234" gives a plain
    // field User and a masked field PIN, with the star cut from the label.
    for (const ImportTextRules::LabelledValue& pair : ImportTextRules::labelValuePairs(row, 1)) {
        const bool masked = pair.label.startsWith(u'*');
        addField(*entry, DMType::typeWithName(masked ? pair.label.mid(1) : pair.label, masked), pair.value);
    }
    saveEntry(*entry, m_enpassCat);
}
