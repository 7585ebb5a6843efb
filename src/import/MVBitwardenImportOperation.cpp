/*
 * Reads login rows by column position, in a ten-column or an eleven-column layout. readHeader
 * accepts one of the two widths, remembers it for the rest of the file and fetches the labels, so
 * it has to run before readRow. readRow brings an eleven-column row into the ten-column shape
 * first, which lets one set of indexes serve both layouts.
 */
#include "import/MVBitwardenImportOperation.h"

#include "import/ISDataFormatException.h"
#include "import/ImportTextRules.h"
#include "platform/datamodel/KeyloftCSVFormat.h"

#include <QCoreApplication>

namespace {
// The values are the indexes into a ten-column row, from Folder at 0 to OneTimeCode at 9, so their
// order must follow the file's.
enum Column { Folder, Favorite, ItemType, Name, Notes, CustomFields, Website, Login, Password, OneTimeCode };
// The eleven-column export has `reprompt` where the ten-column one has the web address.
const qsizetype RepromptColumn = Website;

QString trBitwarden(const char* text) {
    return QCoreApplication::translate("MVBitwardenImportOperation", text);
}
} // namespace

MVBitwardenImportOperation::MVBitwardenImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process Bitwarden CSV"),
                                         .hasHeader = true,
                                         .validateColumnCount = false,
                                         .headerStep = true}),
      m_unfiled(QStringLiteral("Bitwarden Unfiled")) {
    setName(operationName());
}

QString MVBitwardenImportOperation::operationName() const {
    return trBitwarden("Import Bitwarden CSV");
}

// Only the number of header cells counts; their text is not compared with anything.
void MVBitwardenImportOperation::readHeader(const CSVRow& header) {
    if (header.size() != ColumnCount && header.size() != ColumnCountWithReprompt)
        throw ISDataFormatException(trBitwarden("Header row should have 10 or 11 columns not %1").arg(header.size()));
    m_columnCount = header.size();
    m_labels = loginLabels("Username", false);
    m_totpLabel = label("2-Step Code");
    m_hiddenLabel = label("Hidden Field");
}

void MVBitwardenImportOperation::readRow(const CSVRow& cells) {
    // The processor's own width check is switched off for this importer, so rows are measured
    // here. A ten-cell row under an eleven-column header is refused too. The row.at() calls below
    // rely on this check for their range.
    if (cells.size() != m_columnCount)
        throw ISDataFormatException(trBitwarden("Row %1 should have %2 columns not %3")
                                        .arg(currentRowCount())
                                        .arg(m_columnCount)
                                        .arg(cells.size()));
    // Works on a copy because the row passed in is const. Removing index 6 moves the web address
    // from 7 to 6, where Website expects it, and the columns after it likewise.
    CSVRow row = cells;
    if (m_columnCount == ColumnCountWithReprompt)
        row.removeAt(RepromptColumn);

    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    DMCategoryPtr category;
    if (hasValue(row.at(Folder)))
        category = DMCategory::categoryWithName(*row.at(Folder));
    if (hasValue(row.at(Favorite)))
        entry->setFavorite(ImportTextRules::integerValueIsNonZero(*row.at(Favorite)));
    // A note row (type "note") is read like any other: its name is the entry's name, once.
    if (hasValue(row.at(Name)))
        entry->setName(*row.at(Name));
    if (hasValue(row.at(Notes)))
        addField(*entry, m_labels.note, *row.at(Notes));
    if (hasValue(row.at(CustomFields)))
        for (const ImportTextRules::LabelledValue& custom : ImportTextRules::colonSeparatedLines(*row.at(CustomFields)))
            addField(*entry, custom.label.isEmpty() ? m_hiddenLabel : DMType::typeWithName(custom.label), custom.value);
    // Several addresses of one login stand one per line.
    if (hasValue(row.at(Website))) {
        // The line break added to the end flushes the last address, which would otherwise be lost.
        // Empty lines give no field: "a.com\n\nb.com" yields a.com and b.com. The exchange hands
        // over the address and empties the buffer for the next one.
        QString address;
        for (const QChar c : *row.at(Website) + u'\n') {
            if (!KeyloftCSVFormat::isLineBreak(c))
                address += c;
            else if (!address.isEmpty())
                addField(*entry, m_labels.website, std::exchange(address, QString()));
        }
    }
    addColumnFields(*entry, row, {{Login, m_labels.login}, {Password, m_labels.password}, {OneTimeCode, m_totpLabel}});
    // A row with a blank folder cell goes to the unfiled category.
    saveEntry(*entry, category ? category : m_unfiled.get());
}
