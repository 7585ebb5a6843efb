#include "NoteTextView.h"

void NoteTextView::mousePressEvent(QMouseEvent* event) {
    emit didClickNote();
    QPlainTextEdit::mousePressEvent(event);
}

void NoteTextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit didEndEditing();
}
