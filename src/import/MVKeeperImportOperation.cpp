/*
 * Converts headerless rows into login or note entries by column position. startFile prepares the
 * login labels, and readRow picks the form of the entry by the row's width. The category is worked
 * out along the way, from the folder, then the shared folder, then a default.
 */
#include "import/MVKeeperImportOperation.h"

#include "import/ImportTextRules.h"

#include <QCoreApplication>

namespace {
// FirstCustomField is 7, the index just past the seven fixed columns, where the label and value
// pairs begin.
enum Column { Folder, Title, Login, Password, Website, Notes, SharedFolder, FirstCustomField };
// Keeper's custom field of an item's one-time-password address (otpauth://...).
const QString OneTimeCodeField = QStringLiteral("TFC:Keeper");
} // namespace

MVKeeperImportOperation::MVKeeperImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process Keeper CSV"),
                                         .hasHeader = false,
                                         .validateColumnCount = false,
                                         .headerStep = true}),
      m_unfiled(QStringLiteral("Keeper Import")) {
    setName(operationName());
}

QString MVKeeperImportOperation::operationName() const {
    return QCoreApplication::translate("MVKeeperImportOperation", "Import Keeper CSV");
}

// The labels are fetched here because a file without a header brings no header event to do it in.
void MVKeeperImportOperation::startFile() {
    m_labels = loginLabels("Login", true);
}

void MVKeeperImportOperation::readRow(const CSVRow& row) {
    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    DMCategoryPtr category;
    // Read before the width is tested, so that a note is filed by its folder as well.
    if (const CSVCell folder = cellAt(row, Folder); hasValue(folder))
        category = DMCategory::categoryWithName(*folder);
    // In a two-cell row the cell at the title's position holds the text of the note.
    if (row.size() == 2) {
        makeNote(*entry, row.at(Title).value_or(QString()));
    } else {
        if (const CSVCell title = cellAt(row, Title))
            entry->setName(*title);
        addColumnFields(*entry, row,
                        {{Login, m_labels.login},
                         {Password, m_labels.password},
                         {Website, m_labels.website},
                         {Notes, m_labels.note}});
        // The shared folder counts only when the row's own folder is blank; if both are filled,
        // the own folder wins.
        if (const CSVCell shared = cellAt(row, SharedFolder); !category && hasValue(shared))
            category = DMCategory::categoryWithName(*shared);
        // With "TFC:Keeper" in cell 7, the value in cell 8 becomes a 2-Step Code field in TOTP
        // mode. Any other label names its own field.
        for (const ImportTextRules::LabelledValue& pair : ImportTextRules::labelValuePairs(row, FirstCustomField))
            addField(*entry,
                     pair.label == OneTimeCodeField
                         ? label("2-Step Code", DMModeTOTPMode, DMMode::isMaskedByDefault(DMModeTOTPMode))
                         : DMType::typeWithName(pair.label),
                     pair.value);
    }
    saveEntry(*entry, category ? category : m_unfiled.get());
}
