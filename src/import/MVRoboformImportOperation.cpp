/*
 * Turns each row of a RoboForm CSV into one saved entry. readHeader() checks the width and makes
 * the labels, so it has to run before readRow() uses them. In readRow() a folder decides first,
 * then a lack of login data makes the row a note, and what remains goes to the unfiled category.
 */
#include "import/MVRoboformImportOperation.h"

#include "import/ISDataFormatException.h"

#include <QCoreApplication>

namespace {
// Positions in a row, 0 to 6; the minimum of 7 cells is what makes row.at(Folder) valid.
enum Column { Name, Website, Unused, Login, Password, Note, Folder };

QString trRoboform(const char* text) {
    return QCoreApplication::translate("MVRoboformImportOperation", text);
}
} // namespace

MVRoboformImportOperation::MVRoboformImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process Roboform CSV"),
                                         .hasHeader = true,
                                         .validateColumnCount = false,
                                         .headerStep = true}),
      m_roboformNotesCat(QStringLiteral("Roboform Notes")), m_unfiled(QStringLiteral("Roboform Unfiled")) {
    setName(operationName());
}

QString MVRoboformImportOperation::operationName() const {
    return trRoboform("Import Roboform CSV");
}

void MVRoboformImportOperation::readHeader(const CSVRow& header) {
    if (header.size() != HeaderColumnCount)
        throw ISDataFormatException(trRoboform("Header row should have 8 columns not %1").arg(header.size()));
    m_labels = loginLabels("Username", false);
}

void MVRoboformImportOperation::readRow(const CSVRow& row) {
    // The count includes the header, so the first data row is reported as row 2.
    if (row.size() < MinimumRowColumnCount)
        throw ISDataFormatException(
            trRoboform("Row %1 should have at least 7 columns not %2").arg(currentRowCount()).arg(row.size()));

    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    if (const CSVCell& name = row.at(Name))
        entry->setName(*name);
    // Empty cells add no field, so a count of 0 means that all three are empty or null.
    const bool noLoginData =
        addColumnFields(*entry, row,
                        {{Website, m_labels.website}, {Login, m_labels.login}, {Password, m_labels.password}}) == 0;

    // Stays null for a login without a folder, which sends the entry to m_unfiled below.
    DMCategoryPtr category;
    if (const CSVCell& folder = row.at(Folder); hasValue(folder)) {
        addColumnFields(*entry, row, {{Note, m_labels.note}});
        // One leading slash is dropped: "/Work" gives "Work", while "Work/Home" stays whole.
        category = DMCategory::categoryWithName(folder->startsWith(u'/') ? folder->mid(1) : *folder);
    } else if (noLoginData) {
        // A Safenote: its text once, as the note's own text, and its own name when it has one.
        makeNote(*entry, row.at(Note).value_or(QString()));
        // Comes after makeNote(), which sets a name derived from the text and would overwrite this
        // one.
        if (hasValue(row.at(Name)))
            entry->setName(*row.at(Name));
        category = m_roboformNotesCat.get();
    } else {
        addColumnFields(*entry, row, {{Note, m_labels.note}});
    }
    saveEntry(*entry, category ? category : m_unfiled.get());
}
