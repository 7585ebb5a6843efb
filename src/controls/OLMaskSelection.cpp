/*
 * Reads the caret or selection of one line edit as plain numbers and replays it on another, so
 * that swapping fields keeps the editing position.
 */
#include "controls/OLMaskSelection.h"

#include <QLineEdit>

OLMaskSelection OLMaskSelection::capture(bool editing, int textLength, int selectionStart, int selectionLength,
                                         int caret) {
    if (!editing)
        return {textLength, 0, false};
    if (selectionLength > 0 && selectionStart >= 0)
        return {selectionStart, selectionLength, caret == selectionStart};
    return {caret, 0, false};
}

OLMaskSelection OLMaskSelection::capture(const QLineEdit* field) {
    return capture(field->hasFocus(), int(field->text().size()), field->selectionStart(), field->selectionLength(),
                   field->cursorPosition());
}

void OLMaskSelection::applyTo(QLineEdit* field) const {
    // QLineEdit leaves the caret where a selection ends, so a backward one needs a negative
    // length: start 2, length 3 becomes setSelection(5, -3).
    if (length == 0)
        field->setCursorPosition(start);
    else if (caretAtStart)
        field->setSelection(start + length, -length);
    else
        field->setSelection(start, length);
}
