/*
 * Turns a CSV file with a header row into entries, finding the columns by name and not by
 * position. For each file startFile forgets the former column positions, readHeader finds the new
 * ones and prepares a label for each column that becomes a field, and readRow then builds and
 * saves one entry per data row from that state. readRow therefore depends on readHeader having run
 * for the same file. A header without a Title column, a row that ends before the title and a row
 * wider than the header are all refused with an exception.
 */
#include "import/MV1PasswordImportOperation.h"

#include "import/CSVColumnKinds.h"
#include "import/ISDataFormatException.h"
#include "import/ImportException.h"
#include "platform/datamodel/KeyloftCSVFormat.h"

#include <QCoreApplication>

namespace {
enum ColumnKind { Title, Type, Favorite, Archived, Other };

// The table is built on the first call and then shared. Matching ignores case, so "title" counts
// as Title, and a name outside the table is Other.
const CSVColumnKinds& columnKinds() {
    static const CSVColumnKinds kinds({{QStringLiteral("Title"), Title},
                                       {QStringLiteral("Type"), Type},
                                       {QStringLiteral("Favorite"), Favorite},
                                       {QStringLiteral("Archived"), Archived}},
                                      Qt::CaseInsensitive, Other);
    return kinds;
}

QString trOnePassword(const char* text) {
    return QCoreApplication::translate("MV1PasswordImportOperation", text);
}
} // namespace

MV1PasswordImportOperation::MV1PasswordImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QString(),
                                         .hasHeader = true,
                                         .validateColumnCount = false,
                                         .headerStep = true}),
      m_defaultCategory(QStringLiteral("1Password Import")) {
    setName(operationName());
}

QString MV1PasswordImportOperation::operationName() const {
    return trOnePassword("Import 1Password CSV");
}

// Names are compared with exact case, except for the web address: "URL" and "url" both give
// Website, while "username" falls through to the last rule and gets a label of its own.
MV1PasswordImportOperation::LabelRule MV1PasswordImportOperation::labelRuleForColumn(const QString& name) {
    if (name == QLatin1String("Username"))
        return {QStringLiteral("Username"), DMModePlainText, false, true};
    if (name == QLatin1String("Password"))
        return {QStringLiteral("Password"), DMModePasswordMode, true, true};
    if (name.compare(QLatin1String("url"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Website"), DMModeURLMode, false, true};
    if (name == QLatin1String("OTPAuth") || name == QLatin1String("First One-time Password"))
        return {QStringLiteral("2-Step Code"), DMModeTOTPMode, false, true};
    if (name == QLatin1String("Tags"))
        return {QStringLiteral("Tags"), DMModePlainText, false, true};
    if (name == QLatin1String("Notes"))
        return {QStringLiteral("Note"), DMModeNoteMode, false, true};
    // The name comes from the file, so it is kept as it stands and not put through translation.
    return {name, DMModePlainText, false, false};
}

void MV1PasswordImportOperation::startFile() {
    m_entryColumnIndex = -1;
    m_categoryColumnIndex = -1;
    m_favoriteColumnIndex = -1;
    m_archivedColumnIndex = -1;
    // readHeader only inserts into this set. Without the clearing, column positions of an earlier
    // file would still be left out in the next one.
    m_columnsToExclude.clear();
}

// An index of -1 (no such column) matches nothing here, because the callers count from 0.
bool MV1PasswordImportOperation::isDroppedColumn(qsizetype index) const {
    return index == m_entryColumnIndex || index == m_categoryColumnIndex || m_columnsToExclude.contains(index);
}

void MV1PasswordImportOperation::readHeader(const CSVRow& header) {
    m_headerRow = header;
    // When a name occurs more than once the last column of it wins; earlier ones are ordinary.
    const QList<int> kinds = columnKinds().kindsOf(header);
    m_entryColumnIndex = CSVColumnKinds::lastIndexOf(kinds, Title);
    m_categoryColumnIndex = CSVColumnKinds::lastIndexOf(kinds, Type);
    // Favorite and Archived say something about the item, not a value of it: they make no
    // label of their own.
    m_favoriteColumnIndex = CSVColumnKinds::lastIndexOf(kinds, Favorite);
    m_archivedColumnIndex = CSVColumnKinds::lastIndexOf(kinds, Archived);
    // Repeated columns of these two kinds are excluded as well, although only the last is read.
    // With Favorite at 3 and 5, the flag comes from 5 and neither column becomes a field.
    for (qsizetype i = 0; i < kinds.size(); ++i)
        if (kinds.at(i) == Favorite || kinds.at(i) == Archived)
            m_columnsToExclude.insert(i);
    // Title is the one required column; Type, Favorite and Archived may be missing and then stay
    // at -1.
    if (m_entryColumnIndex < 0)
        throw ISDataFormatException(QStringLiteral("Header row missing a column named Title"));

    m_labels.clear();
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (isDroppedColumn(i))
            continue;
        const QString cell = header.at(i).value_or(QString());
        const QString name = cell.isEmpty() ? tr("Untitled") : cell;
        const LabelRule rule = labelRuleForColumn(name);
        // The key is the column's own name, not the label's: a column "url" is stored under "url"
        // with the label Website, which is how readRow finds it from the header cell. Columns with
        // the same name share one key.
        m_labels.insert(name, DMType::findOrCreateTypeWithName(rule.localized ? tr(qPrintable(rule.name)) : rule.name,
                                                               rule.mode, rule.masked));
    }
}

void MV1PasswordImportOperation::readRow(const CSVRow& row) {
    // This must come before row.at() below, which needs a valid index. With Title at index 2, a
    // row of two cells is refused (2 >= 2).
    if (m_entryColumnIndex >= row.size())
        throw ImportException(InvalidColumnCountException,
                              trOnePassword("Row %1 has no cell in the Title column").arg(currentRowCount()));
    const CSVCell typeCell = cellAt(row, m_categoryColumnIndex);

    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    // A null title cell leaves the entry's name unset.
    if (const CSVCell& title = row.at(m_entryColumnIndex))
        entry->setName(*title);
    // A row may be shorter than the header, as long as it reaches the title. A longer one throws
    // even if the surplus cell is empty, since the width is tested before the value: under a
    // five-column header the cell at index 5 fails. The throw comes before saveEntry, so this
    // row's entry is not saved.
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i >= m_headerRow.size())
            throw ImportException(InvalidColumnCountException,
                                  trOnePassword("Invalid number of columns at row %1. Expected maximum of %2 columns "
                                                "(to match header columns).")
                                      .arg(currentRowCount())
                                      .arg(m_headerRow.size()));
        if (isDroppedColumn(i) || !hasValue(row.at(i)))
            continue;
        // Looked up by the header cell as it stands: a column whose header is empty text has
        // no entry in the labels and its values go to "Unknown".
        DMTypePtr label = m_labels.value(m_headerRow.at(i).value_or(QString()));
        // This local variable hides the inherited label() inside the loop; the call
        // label("Archived") further down works because it stands outside.
        if (!label)
            label = DMType::findOrCreateTypeWithName(tr("Unknown"), DMModePlainText, false);
        addField(*entry, label, *row.at(i));
    }
    // 1Password writes "true" or "false" (older versions 1 or 0).
    if (const CSVCell favorite = cellAt(row, m_favoriteColumnIndex))
        entry->setFavorite(KeyloftCSVFormat::favoriteValue(*favorite));
    // Only a cell that reads as true adds the field; a false or absent one leaves no trace on the
    // entry.
    if (const CSVCell archived = cellAt(row, m_archivedColumnIndex);
        archived && KeyloftCSVFormat::favoriteValue(*archived))
        addField(*entry, label("Archived"), tr("Yes"));
    // The default category is asked for only when the row has no Type cell.
    saveEntry(*entry, typeCell ? DMCategory::categoryWithName(*typeCell) : m_defaultCategory.get());
}
