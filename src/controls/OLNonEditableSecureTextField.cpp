/*
 * Sets up a password-echo line edit as read-only and outside the focus chain, then swallows the
 * events that would still start an interaction. Accepting the mouse events without calling
 * QLineEdit skips its selection handling and keeps them from reaching the parent widget.
 */
#include "controls/OLNonEditableSecureTextField.h"

#include <QMouseEvent>

OLNonEditableSecureTextField::OLNonEditableSecureTextField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void OLNonEditableSecureTextField::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void OLNonEditableSecureTextField::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void OLNonEditableSecureTextField::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void OLNonEditableSecureTextField::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void OLNonEditableSecureTextField::focusInEvent(QFocusEvent*) {
    // Focus that arrives anyway (setFocus from code) is passed on.
    clearFocus();
}
