/*
 * Adds link handling to a plain-text view while it is read-only: a left click or Return on a link
 * emits linkActivated and goes no further, and other input reaches QPlainTextEdit. The mouse finds
 * links by viewport point, the keyboard by document position through the character formats.
 */
#include "editor/NoteTextView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>

namespace {
// The link at a position of the document, or "".
QString anchorAtPosition(const QTextDocument* document, int position) {
    const QTextBlock block = document->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position) && fragment.charFormat().isAnchor())
            return fragment.charFormat().anchorHref();
    }
    return {};
}
} // namespace

void NoteTextView::mousePressEvent(QMouseEvent* event) {
    if (isReadOnly() && event->button() == Qt::LeftButton) {
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty()) {
            // Returning from here also holds back didClickNote, so opening a link does not start
            // an edit.
            emit linkActivated(href);
            event->accept();
            return;
        }
    }
    // Sent before the base class acts: if the owner makes the view editable in its slot, this same
    // press also places the caret.
    emit didClickNote();
    QPlainTextEdit::mousePressEvent(event);
}

void NoteTextView::mouseMoveEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseMoveEvent(event);
    const bool overLink = isReadOnly() && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : (isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor));
}

void NoteTextView::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const QTextCursor cursor = textCursor();
        // A fragment's end is exclusive, so a caret just behind a link misses it. A link of 5
        // characters at 4 covers 4 to 8; a caret at 9 finds it through the second lookup, at 8.
        QString href = anchorAtPosition(document(), cursor.selectionStart());
        if (href.isEmpty() && cursor.selectionStart() > 0)
            href = anchorAtPosition(document(), cursor.selectionStart() - 1);
        if (!href.isEmpty()) {
            emit linkActivated(href);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoteTextView::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit didEndEditing();
}
