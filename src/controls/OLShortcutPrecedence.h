#pragma once

#include <QObject>
#include <QPointer>

class QKeySequence;
class QWidget;

// Lets the menu shortcuts of a window win over the editing keys of its text fields. A text
// field claims some Control and Alt combinations for itself (Ctrl+E moves to the end of the
// line on X11), which would leave a menu command with that shortcut dead while the caret is
// in a field. Clipboard, undo and select-all keys stay with the field.
class OLShortcutPrecedence : public QObject {
    Q_OBJECT
public:
    // Watches the application's events for `window`'s text fields; lives as long as `parent`.
    OLShortcutPrecedence(QWidget* window, QObject* parent);

    // Whether a text field keeps `sequence` even when a menu command has it.
    static bool textFieldKeeps(const QKeySequence& sequence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
