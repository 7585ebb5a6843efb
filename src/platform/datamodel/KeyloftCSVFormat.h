#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The application's own CSV format, in its two flavours: Keyloft CSV keeps several values of
// one label apart inside one cell ("|" separated, "\|" for a literal bar); plain CSV joins
// them into one multi-line value.
namespace KeyloftCSVFormat {

// The reserved header cells; every other header cell names a label.
inline const QString EntryColumn = QStringLiteral("Entry");
inline const QString EntryIconColumn = QStringLiteral("Entry Icon");
inline const QString CategoryColumn = QStringLiteral("Category");
inline const QString CategoryIconColumn = QStringLiteral("Category Icon");
inline const QString FavoriteColumn = QStringLiteral("Favorite");
inline const QString NoteEntryColumn = QStringLiteral("Note Entry");
inline const QString InnerFieldSeparator = QStringLiteral("|");
inline const QString UntitledLabel = QStringLiteral("Untitled");

// The line breaks that end a record and the white space around a field, as the CSV reader
// knows them; the writer quotes a cell that holds either.
bool isLineBreak(QChar c);
bool isWhiteSpace(QChar c); // white space that is not a line break

// Writer side.
// A cell as written: quoted when it holds a double quote (doubled), a comma, a line break
// or white space; otherwise unchanged.
QString escapeForCSV(const QString& text);
// Every "|" becomes "\|" (a backslash is not escaped).
QString escapeInnerFieldSeparator(const QString& text);
// The values of one label of one entry as one cell's text (before escapeForCSV): empty
// values are left out, a value of only spaces and tabs gives way to a later value of the
// label; Keyloft CSV escapes and joins with "|", plain CSV joins with line feeds.
QString joinValues(const QStringList& values, bool keyloftCSV);
// The header as written: the five leading reserved cells, one cell per label in ascending
// order of name (localised, case-insensitive; a label without a name is "Untitled"), then
// "Note Entry" (never quoted), each escaped for CSV.
QStringList headerCells(QStringList labelNames);
// Empty after removing leading and trailing spaces and tabs.
bool isBlank(const QString& text);

// A label as a column names it: its name and, when the header cell says so, its mode and
// masking. Labels are told apart by all three, so a label column's header is the name
// followed by a qualifier, " [mode]" or " [mode, masked]" (the mode as one of the words of
// modeWord()), whenever the name alone would not bring the label back: its mode is not plain
// text or it is masked, another label has the same name, or the name is a reserved column's
// or itself ends like a qualifier. A header without a qualifier names a label by name alone.
struct LabelColumn {
    QString name;
    std::optional<int> mode; // none: by name alone
    bool masked = false;
};
// The header texts (before escaping) of these labels, in the same order; an empty name is
// "Untitled". Labels that agree in all three share one text.
QStringList labelHeaders(const QList<LabelColumn>& labels);
// The label a header cell names.
LabelColumn parseLabelHeader(const QString& cell);
bool isReservedColumn(const QString& text);
// The qualifier's word of a mode ("text", "password", "pin", "note", "date", "email", "totp",
// "url", "phone", "number"), and back; none for an unknown word.
QString modeWord(int mode);
std::optional<int> modeForWord(QStringView word);

// Reader side.
// The values of a Keyloft CSV label cell that holds "|": segments up to each "|" not
// preceded by a backslash, "\|" read as "|", ending at the first empty segment; none when
// the first segment is empty.
std::optional<QStringList> parseStringForInnerFields(const QString& cell);
// "\|" read as "|" (a note's text in Keyloft CSV).
QString unescapeInnerFieldSeparator(const QString& text);
// True when, after leading white space, a sign and leading zeros, the text begins with
// Y, y, T, t or a digit from 1 to 9.
bool favoriteValue(const QString& cell);

} // namespace KeyloftCSVFormat
