/*
 * Splits cell text and row tails into labelled values without keeping any state between calls.
 * Each function works on its own and leaves out pieces that hold no usable value, so importers get
 * only pairs worth storing, in the order of the source.
 */
#include "import/ImportTextRules.h"

#include "platform/foundation/Logging.h"

namespace ImportTextRules {

// "-0" and "abc" give false and " +007x" gives true; "0x1" gives false, because reading stops at
// the "x".
bool integerValueIsNonZero(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    // Only whether the number is zero matters, so its digits are never added up (no overflow).
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        if (text.at(i) != u'0')
            return true;
    return false;
}

namespace {
const QString NoteTypeKey = QStringLiteral("NoteType");
const QString NotesKey = QStringLiteral("Notes");

// The text before the first ":" (the whole line without one) and the text after it.
std::pair<QString, QString> splitAtColon(const QString& line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {line, QString()};
    return {line.left(colon), line.mid(colon + 1)};
}
} // namespace

std::optional<QList<LabelledValue>> typedNoteValues(const QString& text, const QStringList& skippedKeys) {
    const QStringList lines = text.split(u'\n');
    // Splitting always yields at least one line, even for empty text, so `first()` has something
    // to return. The type line itself adds no value, as the loop starts at 1.
    if (splitAtColon(lines.first()).first != NoteTypeKey)
        return std::nullopt;
    QList<LabelledValue> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto [key, value] = splitAtColon(lines.at(i));
        // Tested before the "Notes" key: if that key is skipped, the lines after it are read as
        // ordinary pairs.
        if (skippedKeys.contains(key))
            continue;
        if (key == NotesKey) {
            QString note = value;
            // The lines "Notes:a", "" and "b" give the note "a", a line feed and "b". These lines
            // are not split, so a colon in them stays part of the text.
            for (qsizetype j = i + 1; j < lines.size(); ++j)
                if (!lines.at(j).isEmpty())
                    note += u'\n' + lines.at(j);
            if (!note.isEmpty())
                values << LabelledValue{key, note, true};
            break;
        }
        if (!value.isEmpty())
            values << LabelledValue{key, value};
    }
    return values;
}

QList<LabelledValue> colonSeparatedLines(const QString& text) {
    QList<LabelledValue> values;
    for (const QString& line : text.split(u'\n')) {
        const QStringList parts = line.split(QStringLiteral(": "));
        qCDebug(lcImport, "Custom field count = %lu", static_cast<unsigned long>(parts.size()));
        // "a: b" gives a value; "a:b" splits into one part and "a: b: c" into three, so both are
        // passed over.
        if (parts.size() != 2 || parts.at(1).isEmpty() || parts.at(1) == QLatin1String("null"))
            continue;
        values << LabelledValue{parts.at(0), parts.at(1)};
    }
    return values;
}

QList<LabelledValue> labelValuePairs(const CSVRow& row, qsizetype first) {
    QList<LabelledValue> values;
    // A last label without a value cell is ignored: with `first` 2 and seven cells, the pairs are
    // 2-3 and 4-5, and cell 6 is left out.
    for (qsizetype i = first; i + 1 < row.size(); i += 2) {
        const CSVCell& label = row.at(i);
        const CSVCell& value = row.at(i + 1);
        // A null label drops the pair, while an empty one is kept.
        if (label && value && !value->isEmpty())
            values << LabelledValue{*label, *value};
    }
    return values;
}

} // namespace ImportTextRules
