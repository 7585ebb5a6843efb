#include "controls/OLShortcutPrecedence.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {
bool isTextField(const QObject* object) {
    return object->inherits("QLineEdit") || object->inherits("QTextEdit") || object->inherits("QPlainTextEdit");
}
} // namespace

OLShortcutPrecedence::OLShortcutPrecedence(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {
    qApp->installEventFilter(this);
}

bool OLShortcutPrecedence::textFieldKeeps(const QKeySequence& sequence) {
    static const QKeySequence::StandardKey kept[] = {QKeySequence::Copy, QKeySequence::Cut,  QKeySequence::Paste,
                                                     QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll};
    for (QKeySequence::StandardKey key : kept)
        if (QKeySequence::keyBindings(key).contains(sequence))
            return true;
    const QKeyCombination combination = sequence[0];
    // Only letters and digits with Control or Alt are taken from the field: moving and
    // deleting by word or line (arrows, Home, End, Backspace) stay with it.
    const int key = combination.key();
    const bool letterOrDigit = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    const bool chord = combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !letterOrDigit || !chord;
}

bool OLShortcutPrecedence::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !m_window || !isTextField(watched))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence typed(key->keyCombination());
    if (textFieldKeeps(typed))
        return false;
    for (QAction* action : m_window->findChildren<QAction*>())
        if (action->shortcuts().contains(typed)) {
            // Not accepted: the shortcut goes to the action, not to the field.
            event->ignore();
            return true;
        }
    return false;
}
