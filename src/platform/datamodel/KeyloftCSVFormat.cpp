/*
 * Turns labels and values into CSV cell text and back, without keeping any state. On the writing
 * side joinValues packs a label's values into one cell text and labelHeaders names the columns;
 * escapeForCSV comes last, so bar escapes end up inside the CSV quotes. On the reading side
 * parseLabelHeader and parseStringForInnerFields work on plain cell text and handle no CSV quotes.
 * labelHeaders asks parseLabelHeader about each plain name, so writer and reader agree on what
 * looks like a qualifier.
 */
#include "platform/datamodel/KeyloftCSVFormat.h"

#include "platform/datamodel/DMMode.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace KeyloftCSVFormat {

namespace {
const QString EscapedSeparator = QStringLiteral("\\|");

// One segment from `pos` up to the next unescaped separator, escapes resolved; none when
// the segment is empty.
std::optional<QString> parseTextData(const QString& cell, qsizetype& pos) {
    QString text;
    const qsizetype start = pos;
    while (pos < cell.size()) {
        const QChar c = cell.at(pos);
        if (c == u'|')
            break;
        // A backslash before anything but a bar is ordinary text. For "a\|b|c" the first call
        // returns "a|b" and leaves pos at 4, on the second bar, for parseInnerFieldSeparator to
        // consume.
        if (c == u'\\' && pos + 1 < cell.size() && cell.at(pos + 1) == u'|') {
            text.append(u'|');
            pos += 2;
            continue;
        }
        text.append(c);
        ++pos;
    }
    // An unmoved position means an empty segment or the end of the cell; this is what stops the
    // loop in parseStringForInnerFields.
    if (pos == start)
        return std::nullopt;
    return text;
}

// Consumes one separator at `pos`; false when there is none.
bool parseInnerFieldSeparator(const QString& cell, qsizetype& pos) {
    if (pos < cell.size() && cell.at(pos) == u'|') {
        ++pos;
        return true;
    }
    return false;
}
} // namespace

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x000A: // line feed
    case 0x000B: // vertical tab
    case 0x000C: // form feed
    case 0x000D: // carriage return
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

bool isWhiteSpace(QChar c) {
    // Unicode classes the tab as a control character, so the category test alone would miss it;
    // that test adds spaces such as U+00A0.
    return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space;
}

QString escapeForCSV(const QString& text) {
    if (text.contains(u'"'))
        return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    // No double quote is left to consider here, so wrapping the text unchanged is enough.
    for (QChar c : text)
        if (c == u',' || isLineBreak(c) || isWhiteSpace(c))
            return u'"' + text + u'"';
    return text;
}

QString escapeInnerFieldSeparator(const QString& text) {
    return QString(text).replace(InnerFieldSeparator, EscapedSeparator);
}

QStringList headerCells(QStringList labelNames) {
    // Names are filled in before sorting, so that unnamed labels sort under "Untitled" and not at
    // the front.
    for (QString& name : labelNames)
        if (name.isEmpty())
            name = UntitledLabel;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(labelNames.begin(), labelNames.end(), collator);
    QStringList cells{EntryColumn, EntryIconColumn, CategoryColumn, CategoryIconColumn, FavoriteColumn};
    cells += labelNames;
    // This runs before the note column is added: "Entry Icon" gets quotes for its space, while
    // "Note Entry" stays bare.
    for (QString& cell : cells)
        cell = escapeForCSV(cell);
    cells << NoteEntryColumn;
    return cells;
}

bool isBlank(const QString& text) {
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

QString joinValues(const QStringList& values, bool keyloftCSV) {
    QStringList kept;
    for (const QString& value : values) {
        // Only the last kept value can be blank, because whatever follows a blank replaces or
        // removes it: "a", " ", "b" gives a and b, while "a", " ", "" gives just a. A blank with
        // nothing after it stays.
        if (!kept.isEmpty() && isBlank(kept.last())) {
            if (value.isEmpty())
                kept.removeLast();
            else
                kept.last() = value;
            continue;
        }
        if (!value.isEmpty())
            kept.append(value);
    }
    if (!keyloftCSV)
        return kept.join(u'\n');
    for (QString& value : kept)
        value = escapeInnerFieldSeparator(value);
    return kept.join(InnerFieldSeparator);
}

namespace {
// A word's position is its mode number, and modeWord and modeForWord both rely on it; reordering
// the table changes what headers mean.
const char* const ModeWords[] = {"text", "password", "pin", "note", "date", "email", "totp", "url", "phone", "number"};
const QString MaskedWord = QStringLiteral("masked");
} // namespace

QString modeWord(int mode) {
    if (mode < 0 || mode >= int(std::size(ModeWords)))
        mode = DMModePlainText;
    return QString::fromLatin1(ModeWords[mode]);
}

std::optional<int> modeForWord(QStringView word) {
    for (int mode = 0; mode < int(std::size(ModeWords)); ++mode)
        if (word == QLatin1String(ModeWords[mode]))
            return mode;
    return std::nullopt;
}

bool isReservedColumn(const QString& text) {
    return text == EntryColumn || text == EntryIconColumn || text == CategoryColumn || text == CategoryIconColumn ||
           text == FavoriteColumn || text == NoteEntryColumn;
}

LabelColumn parseLabelHeader(const QString& cell) {
    // The last " [" counts, so "Key [pin] [text]" names a plain text label called "Key [pin]".
    const qsizetype open = cell.lastIndexOf(QStringLiteral(" ["));
    if (open < 0 || !cell.endsWith(u']'))
        return {cell, std::nullopt, false};
    // The 3 is the length of " [" and "]" together: in "Code [pin, masked]" open is 4 and the size
    // 18, which leaves the 11 characters "pin, masked".
    const QStringList words =
        QStringView(cell).mid(open + 2, cell.size() - open - 3).toString().split(QStringLiteral(", "));
    const std::optional<int> mode = modeForWord(words.first());
    // Anything but a known mode, alone or followed by the masked word, makes the whole cell a
    // plain name, brackets included.
    if (!mode || words.size() > 2 || (words.size() == 2 && words.at(1) != MaskedWord))
        return {cell, std::nullopt, false};
    return {cell.left(open), mode, words.size() == 2};
}

QStringList labelHeaders(const QList<LabelColumn>& labels) {
    // Names are counted before any header is built, so that the first of two equal names is
    // qualified too: "Code" as text and as pin gives "Code [text]" and "Code [pin]".
    QHash<QString, int> uses;
    for (const LabelColumn& label : labels)
        ++uses[label.name.isEmpty() ? UntitledLabel : label.name];
    QStringList headers;
    for (const LabelColumn& label : labels) {
        const QString name = label.name.isEmpty() ? UntitledLabel : label.name;
        const int mode = label.mode.value_or(DMModePlainText);
        // The last test asks whether a mode was found, not what its number is.
        const bool qualified = mode != DMModePlainText || label.masked || uses.value(name) > 1 ||
                               isReservedColumn(name) || parseLabelHeader(name).mode;
        // This form of arg fills all places in one pass, so a name that holds "%2" is kept as it
        // is.
        headers << (qualified
                        ? QStringLiteral("%1 [%2%3]")
                              .arg(name, modeWord(mode), label.masked ? QStringLiteral(", ") + MaskedWord : QString())
                        : name);
    }
    return headers;
}

std::optional<QStringList> parseStringForInnerFields(const QString& cell) {
    QStringList values;
    qsizetype pos = 0;
    // "a|b\|c" gives a and "b|c"; "a||b" gives only a, and a bar at the end adds no empty value.
    while (std::optional<QString> segment = parseTextData(cell, pos)) {
        values.append(*segment);
        if (!parseInnerFieldSeparator(cell, pos))
            break;
    }
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

QString unescapeInnerFieldSeparator(const QString& text) {
    return QString(text).replace(EscapedSeparator, InnerFieldSeparator);
}

bool favoriteValue(const QString& cell) {
    qsizetype i = 0;
    while (i < cell.size() && cell.at(i).isSpace())
        ++i;
    if (i < cell.size() && (cell.at(i) == u'+' || cell.at(i) == u'-'))
        ++i;
    while (i < cell.size() && cell.at(i) == u'0')
        ++i;
    // Empty text and text of zeros alone end here. " +007" goes on to the 7 and is true, "0.5"
    // stops at the point and is false.
    if (i == cell.size())
        return false;
    const QChar c = cell.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

} // namespace KeyloftCSVFormat
