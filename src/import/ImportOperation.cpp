/*
 * Turns a CSV header and its data records into saved entries and notes. A run loads the icon list
 * first, then hands over to the base class; `processorStarted` clears the column table, the header
 * callback fills it and creates the labels, and each row callback builds and saves one entry from
 * them. `m_columns`, `m_headerRow` and `m_labels` carry the header's result to the rows, so the
 * header must come first. A malformed header or row leaves by an ISDataFormatException.
 */
#include "import/ImportOperation.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "import/ISDataFormatException.h"
#include "platform/datamodel/KeyloftCSVFormat.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/PropertyList.h"

#include <QCoreApplication>
#include <QFile>

// Stands outside the anonymous namespace because Q_INIT_RESOURCE declares an external function and
// cannot be used inside a namespace.
static void initImportResources() {
    Q_INIT_RESOURCE(import);
}

namespace {
const QString IconFilesKey = QStringLiteral("OLIconFilesKey");

// The array is indexed by ReservedColumn, so its order must match that enum; a column added to one
// has to be added at the same place in the other.
const QString& reservedName(int column) {
    using namespace KeyloftCSVFormat;
    static const QString* const names[] = {&EntryColumn,     &CategoryColumn,     &NoteEntryColumn,
                                           &EntryIconColumn, &CategoryIconColumn, &FavoriteColumn};
    return *names[column];
}
} // namespace

ImportOperation::ImportOperation(const QUrl& fileURL, QObject* document)
    : CSVImportOperation(fileURL), m_document(document), m_innerFieldSeparator(KeyloftCSVFormat::InnerFieldSeparator),
      m_iconManifestPath(defaultIconManifestPath()) {
    // In a constructor the virtual call resolves to this class's version; the flag still has its
    // default, so the first name is the Keyloft CSV one.
    setName(operationName());
}

// The operation's name depends on the mode, so it is set again with every change.
void ImportOperation::setUseKeyloftCSV(bool on) {
    m_useKeyloftCSV = on;
    setName(operationName());
}

QString ImportOperation::operationName() const {
    return m_useKeyloftCSV ? QCoreApplication::translate("ImportOperation", "Import Keyloft CSV")
                           : QCoreApplication::translate("ImportOperation", "Import CSV");
}

QString ImportOperation::defaultIconManifestPath() {
    // The ":/import" path resolves only once the resource is registered, so registration comes
    // before the path is handed out.
    initImportResources();
    return QStringLiteral(":/import/OLIconFilesManifest.plist");
}

std::optional<QStringList> ImportOperation::parseStringForInnerFields(const QString& cell) {
    return KeyloftCSVFormat::parseStringForInnerFields(cell);
}

int ImportOperation::statisticsAction() const {
    return m_useKeyloftCSV ? KeyloftCSVStatisticsAction : PlainCSVStatisticsAction;
}

void ImportOperation::importFile() {
    // Rows check their icon cells against `m_icons`, so the list has to be loaded before the first
    // record is read.
    loadIcons();
    CSVImportOperation::importFile();
}

// A missing or unreadable manifest does not stop the import: `m_icons` stays empty of a value,
// `listedIcon` then refuses every name, and entries are saved without icons from the file.
void ImportOperation::loadIcons() {
    m_icons.reset();
    if (!QFile::exists(m_iconManifestPath)) {
        qCWarning(lcImport) << "Warning: unable to load OLIconFilesManifest.plist";
        return;
    }
    Error error;
    const QVariantMap manifest = PropertyList::readFile(m_iconManifestPath, &error).toMap();
    if (error) {
        qCWarning(lcImport) << "Warning: unable to load OLIconFilesManifest.plist";
        return;
    }
    QSet<QString> names;
    for (const QVariant& name : manifest.value(IconFilesKey).toList())
        names.insert(name.toString());
    // Assigned only after a successful read. A manifest without the key gives an empty set, which
    // refuses every name just as no set does.
    m_icons = names;
}

void ImportOperation::processorStarted(MVCSVProcessor* processor) {
    (void)processor;
    m_currentRowNumber = 0;
    // Puts each position back to -1, so that no column of an earlier run is taken for one of this
    // file.
    for (Column& column : m_columns)
        column = Column();
}

// Absent columns hold -1 and so never match a real position, which starts at 0.
bool ImportOperation::isReservedPosition(qsizetype index) const {
    for (const Column& column : m_columns)
        if (column.index == index)
            return true;
    return false;
}

void ImportOperation::processorDidReadHeader(MVCSVProcessor* processor, const CSVRow& header) {
    (void)processor;
    // The header counts as row 1, so the first data record is reported as row 2.
    m_currentRowNumber = 1;
    m_headerRow = header;
    for (Column& column : m_columns)
        column.present = false;
    // A null header cell equals no reserved name. With the header "Entry, Category, Entry" the
    // Entry column ends at position 2, and position 0, no longer reserved, becomes a label column.
    for (qsizetype i = 0; i < header.size(); ++i)
        for (int c = 0; c < ReservedCount; ++c)
            if (header.at(i) == reservedName(c)) // the last occurrence wins
                m_columns[c] = Column{i, true};

    if (!m_columns[Category].present)
        throw ISDataFormatException(QStringLiteral("Header row must contain a column named Category"));
    if (!m_columns[Entry].present)
        throw ISDataFormatException(QStringLiteral("Header row must contain a column named Entry"));

    // Every label the header names exists after the import, filled or not.
    m_labels.clear();
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (isReservedPosition(i))
            continue;
        // A null header cell is treated as empty text; the row callback maps it the same way, so
        // its lookup finds this label.
        const QString text = header.at(i).value_or(QString());
        // Columns with the same header text share one label, and each of them can still add its
        // own field to an entry.
        if (m_labels.contains(text))
            continue;
        // A qualified header ("Username [text, masked]") names the label by name, mode and
        // masking, as our export writes labels that share a name; a bare one by name alone.
        const KeyloftCSVFormat::LabelColumn column = KeyloftCSVFormat::parseLabelHeader(text);
        // The key is the full header text, not the parsed name, because rows look their label up
        // by the header cell as it stands.
        m_labels.insert(text, column.mode ? DMType::findOrCreateTypeWithName(column.name, *column.mode, column.masked)
                                          : DMType::typeWithName(text));
    }
    // The header is a progress step too: a header and three records post four steps.
    postIncrement();
}

// Gives the null marker in three cases: the column is absent, the row is too short to reach it, or
// the cell itself is null. Callers may dereference the result only after checking it or the
// column's `present` flag.
CSVCell ImportOperation::cell(ReservedColumn column) const {
    const qint64 index = m_columns[column].index;
    if (index < 0 || index >= m_currentRow.size())
        return std::nullopt;
    return m_currentRow.at(index);
}

bool ImportOperation::listedIcon(const CSVCell& name) const {
    return name && m_icons && m_icons->contains(*name);
}

void ImportOperation::processorDidReadRow(MVCSVProcessor* processor, const CSVRow& row) {
    (void)processor;
    ++m_currentRowNumber;
    m_currentRow = row;
    for (int c = 0; c < ReservedCount; ++c) {
        const CSVCell value = cell(ReservedColumn(c));
        // From here on `present` speaks of this row, no longer of the header. Empty text counts as
        // present except for the note column, where it means that the row is an ordinary entry. An
        // empty Category cell therefore passes the check below, while a null one ends the import.
        m_columns[c].present = value.has_value() && (c != NoteEntry || !value->isEmpty());
    }
    if (!m_columns[Category].present)
        throw ISDataFormatException(
            QCoreApplication::translate("ImportOperation", "Row %1 is missing a value in the Category column")
                .arg(m_currentRowNumber));

    DMEntryPtr entry;
    // A row with note text becomes a note, and its label columns are not read.
    if (m_columns[NoteEntry].present) {
        const QString text = *cell(NoteEntry);
        entry = DMEntry::entryWithNote(m_useKeyloftCSV ? KeyloftCSVFormat::unescapeInnerFieldSeparator(text) : text);
        // The Entry cell carries the note's own name, which need not be its text's first line.
        if (const CSVCell name = cell(Entry); name && !name->isEmpty())
            entry->setName(*name);
    } else {
        entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
        // Unlike for a note, an empty name is set as it stands; only a null cell leaves the new
        // entry's name alone.
        if (const CSVCell name = cell(Entry))
            entry->setName(*name);
        // Rows carry exactly the header's cells (the processor checks); no cell goes unlabelled.
        for (qsizetype i = 0; i < qMin(row.size(), m_headerRow.size()); ++i) {
            if (isReservedPosition(i) || !row.at(i) || row.at(i)->isEmpty())
                continue;
            const QString& text = *row.at(i);
            const DMTypePtr label = m_labels.value(m_headerRow.at(i).value_or(QString()));
            // The whole cell is one value unless Keyloft CSV is on and the separator occurs in it;
            // each value then becomes a separate field under the same label.
            QStringList values{text};
            if (m_useKeyloftCSV && text.contains(m_innerFieldSeparator))
                values = parseStringForInnerFields(text).value_or(QStringList());
            for (const QString& value : std::as_const(values)) {
                auto field = DMFieldPtr::create(label);
                field->setValue(value);
                entry->addFieldObject(field);
            }
        }
    }
    // `present` was set from this row's cell, so the dereference always has a value.
    if (m_columns[EntryIcon].present && listedIcon(cell(EntryIcon)))
        entry->setImage(*cell(EntryIcon));

    // Our export writes an entry without a category with empty Category and Category Icon
    // cells, while every category it writes has an icon: such a row stays without one.
    const bool uncategorized =
        cell(Category)->isEmpty() && m_columns[CategoryIcon].present && cell(CategoryIcon)->isEmpty();
    // Both cells must be there and empty for a row to stay without a category. An empty Category
    // cell in a file with no Category Icon column still goes to `categoryWithName` with an empty
    // name.
    const DMCategoryPtr category = uncategorized ? DMCategoryPtr() : DMCategory::categoryWithName(*cell(Category));
    // The category may be null here, hence the first test. The icon is written only when it
    // differs from the category's current one, so rows that repeat it cause no further update.
    if (category && m_columns[CategoryIcon].present && listedIcon(cell(CategoryIcon)) &&
        *cell(CategoryIcon) != category->image())
        category->updateAttribute(QStringLiteral("image"), *cell(CategoryIcon), false);

    entry->setCategory(category);
    // Without a Favorite cell the entry keeps the state it was created with.
    if (m_columns[Favorite].present)
        entry->setFavorite(KeyloftCSVFormat::favoriteValue(*cell(Favorite)));
    entry->setEndSessionWhenSaving(false); // the import's end restarts the polling that ends it
    entry->setDirty(true);
    entry->save();
    postIncrement();
}
