#pragma once

#include <QPlainTextEdit>

// The text view of the note editor: tells its owner of every click before handling it as a
// text view does, so that a click in a read-only note can start editing. A click on a link of
// the read-only text opens the link instead.
class NoteTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

signals:
    void didClickNote();
    // A link of the read-only text was clicked, or Return was pressed on it.
    void linkActivated(const QString& href);
    // The view stopped being typed into (it lost the keyboard focus).
    void didEndEditing();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
