/*
 * Sorts the cells of each row into an entry by the kind of their column, so the order of the
 * columns in the file does not matter. startFile fetches the fixed labels, readHeader turns the
 * header into a list of kinds, and readRow walks a row along that list. A notes cell may unfold
 * into several fields, and a column of unknown name gets a label of its own when its first value
 * turns up.
 */
#include "import/MVLastPassImportOperation.h"

#include "import/CSVColumnKinds.h"
#include "import/ImportTextRules.h"

#include <QCoreApplication>

namespace {
// Stands in the url column of a note instead of a web address, so readRow makes no website field
// of it.
const QString SecureNoteMarker = QStringLiteral("http://sn");
const QStringList SkippedNoteKeys{QStringLiteral("Language")};
// Values of a typed note that are secrets, shown masked: a card's number and code, PINs.
const QStringList SecretNoteKeys{QStringLiteral("Security Code"), QStringLiteral("PIN"), QStringLiteral("Pin")};
const QString CardNoteType = QStringLiteral("NoteType:Credit Card");
const QString CardNumberKey = QStringLiteral("Number");

// Matching is case-sensitive: "url" is the web address, but "URL" is Other and gives a field
// labelled "URL".
const CSVColumnKinds& columnKinds() {
    using L = MVLastPassImportOperation;
    static const CSVColumnKinds kinds({{QStringLiteral("url"), L::Website},
                                       {QStringLiteral("username"), L::Login},
                                       {QStringLiteral("password"), L::Password},
                                       {QStringLiteral("totp"), L::OneTimeCode},
                                       {QStringLiteral("extra"), L::Notes},
                                       {QStringLiteral("name"), L::Name},
                                       {QStringLiteral("grouping"), L::Group},
                                       {QStringLiteral("fav"), L::Favorite}},
                                      Qt::CaseSensitive, L::Other);
    return kinds;
}
} // namespace

MVLastPassImportOperation::MVLastPassImportOperation(const QUrl& fileURL)
    : VendorCSVImportOperation(fileURL, {.statisticsAction = StatisticsAction,
                                         .readerFailureDescription = QStringLiteral("Unable to process LastPass CSV"),
                                         .hasHeader = true,
                                         .validateColumnCount = true,
                                         .headerStep = true}),
      m_untitled(tr("Untitled")) {
    setName(operationName());
}

QString MVLastPassImportOperation::operationName() const {
    return QCoreApplication::translate("MVLastPassImportOperation", "Import LastPass CSV");
}

void MVLastPassImportOperation::startFile() {
    // These labels are cached by column index, and the same index may have a different name in the
    // next file.
    m_columnLabels.clear();
    // Inside the import's transaction, before the file is read: a failed import takes them back.
    m_labels = loginLabels("Username", true);
    m_totpLabel = label("2-Step Code");
}

void MVLastPassImportOperation::readHeader(const CSVRow& header) {
    m_headerArray = header;
    m_kinds = columnKinds().kindsOf(header);
}

// The label is made on the first value, so an unknown column that is blank throughout creates
// none. The reference makes the assignment below fill the cache, and later rows reuse it.
DMTypePtr MVLastPassImportOperation::otherColumnLabel(qsizetype column) {
    DMTypePtr& label = m_columnLabels[column];
    if (!label)
        label = DMType::typeWithName(m_headerArray.at(column).value_or(QString()));
    return label;
}

void MVLastPassImportOperation::addNoteFields(DMEntry& entry, const QString& text) {
    const std::optional<QList<ImportTextRules::LabelledValue>> typed =
        ImportTextRules::typedNoteValues(text, SkippedNoteKeys);
    // No result means the text is not a typed note, and it is kept whole as one note field.
    if (!typed) {
        addField(entry, m_labels.note, text);
        return;
    }
    // The first line of the text tells the note's type. It is needed because "Number" is a common
    // key: it is masked in a credit card note, but not forced to be masked in a note of another
    // type.
    const bool card = text.section(u'\n', 0, 0).trimmed() == CardNoteType;
    for (const ImportTextRules::LabelledValue& item : *typed) {
        const bool secret = SecretNoteKeys.contains(item.label) || (card && item.label == CardNumberKey);
        // A value flagged as a note gets note mode, and this test comes before the one for
        // secrets.
        addField(entry,
                 item.note ? DMType::findOrCreateTypeWithName(item.label, DMModeNoteMode, false)
                 : secret  ? DMType::typeWithName(item.label, true)
                           : DMType::typeWithName(item.label),
                 item.value);
    }
}

void MVLastPassImportOperation::readRow(const CSVRow& row) {
    auto entry = DMEntryPtr::create(DMEntry::EntryTypeEntry);
    DMCategoryPtr category;
    for (qsizetype i = 0; i < row.size() && i < m_kinds.size(); ++i) {
        // Blank cells are passed over, so a blank name leaves the entry unnamed and a blank
        // grouping leaves the category null for the fallback at the end.
        if (!hasValue(row.at(i)))
            continue;
        const QString& text = *row.at(i);
        switch (ColumnKind(m_kinds.at(i))) {
        case Website:
            // Only the marker itself is left out; the other cells of such a row are read as usual.
            if (text != SecureNoteMarker)
                addField(*entry, m_labels.website, text);
            break;
        case Login:
            addField(*entry, m_labels.login, text);
            break;
        case Password:
            addField(*entry, m_labels.password, text);
            break;
        case OneTimeCode:
            addField(*entry, m_totpLabel, text);
            break;
        case Notes:
            addNoteFields(*entry, text);
            break;
        case Name:
            entry->setName(text);
            break;
        case Group:
            category = DMCategory::categoryWithName(text);
            break;
        case Favorite:
            // The cell is read as a number: "1" marks a favourite, "0" does not.
            entry->setFavorite(ImportTextRules::integerValueIsNonZero(text));
            break;
        case Other:
            addField(*entry, otherColumnLabel(i), text);
            break;
        }
    }
    // Saved after the loop because the grouping column may stand anywhere in the row.
    saveEntry(*entry, category ? category : m_untitled.get());
}
