/*
 * Paints the unlock screen's background and follows the Ctrl and Alt keys, signalling when the
 * pair becomes held or is let go.
 */
#include "document/OLLoginView.h"

#include "document/OLScreenParts.h"

#include <QKeyEvent>

OLLoginView::OLLoginView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginView"));
}

void OLLoginView::flagsChanged(Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    const bool pressed = (modifiers & both) == both;
    // Key repeats and other keys leave the state as it was, so they emit nothing.
    if (pressed == m_cmdAndOptionPressed)
        return;
    m_cmdAndOptionPressed = pressed;
    emit cmdAndOptionPressedChanged(pressed);
}

void OLLoginView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    OLScreenParts::paintControlBackground(this);
}

// Pressing Alt while Ctrl is held gives Ctrl and Alt even if the event reports Ctrl alone;
// releasing Alt gives Ctrl even if it still reports both.
Qt::KeyboardModifiers OLLoginView::modifiersAfter(const QKeyEvent* event) {
    Qt::KeyboardModifiers modifiers = event->modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    if (event->key() == Qt::Key_Control)
        own = Qt::ControlModifier;
    else if (event->key() == Qt::Key_Alt)
        own = Qt::AltModifier;
    if (event->type() == QEvent::KeyPress)
        modifiers |= own;
    else
        modifiers &= ~own;
    return modifiers;
}

void OLLoginView::keyPressEvent(QKeyEvent* event) {
    flagsChanged(modifiersAfter(event));
    QWidget::keyPressEvent(event);
}

void OLLoginView::keyReleaseEvent(QKeyEvent* event) {
    flagsChanged(modifiersAfter(event));
    QWidget::keyReleaseEvent(event);
}
