#pragma once

#include "import/MVCSVProcessorDelegate.h"

#include <QList>
#include <QString>

#include <optional>

// The rules by which the importers of other managers' exports take a cell apart into
// labelled values. They only split text; the importers turn the results into fields.
namespace ImportTextRules {

struct LabelledValue {
    QString label;
    QString value;
    bool note = false; // a note text (shown in the note mode)

    bool operator==(const LabelledValue& other) const = default;
};

// True when the text, read as a decimal integer, is not 0: leading white space and one
// sign are allowed, reading stops at the first other character, and text that does not
// begin with a number reads as 0.
bool integerValueIsNonZero(const QString& text);

// A typed note: lines of "key:value" under a first line whose key is "NoteType". Each line
// splits at its first ":" (the whole line is the key when it has none; nothing is trimmed).
// Keys in `skippedKeys` and keys with an empty value give nothing; the key "Notes" takes its
// value and every following non-empty line, joined by line feeds, as one note and ends the
// list. None when the text is not a typed note.
std::optional<QList<LabelledValue>> typedNoteValues(const QString& text, const QStringList& skippedKeys);

// Lines of "label: value", one value a line: a line that splits at ": " into exactly two
// parts gives a value unless the value is empty or "null". An empty label stays empty.
QList<LabelledValue> colonSeparatedLines(const QString& text);

// The cells from `first` on, read as label and value pairs for as long as a pair's value
// cell exists; a pair counts only when both cells are text and the value is not empty.
QList<LabelledValue> labelValuePairs(const CSVRow& row, qsizetype first);

} // namespace ImportTextRules
