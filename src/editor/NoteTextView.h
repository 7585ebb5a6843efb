#pragma once

#include <QPlainTextEdit>

// The text view of the note editor: tells its owner of every click before handling it as a
// text view does, so that a click in a read-only note can start editing.
class NoteTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void didClickNote();
    // The view stopped being typed into (it lost the keyboard focus).
    void didEndEditing();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
