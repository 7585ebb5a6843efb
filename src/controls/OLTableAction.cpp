/*
 * Maps a key press to a table command through the platform's standard bindings; the first match
 * wins.
 */
#include "controls/OLTableAction.h"

OLTableAction tableActionForKeyEvent(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy))
        return OLTableAction::Copy;
    if (event->matches(QKeySequence::Cut))
        return OLTableAction::Cut;
    if (event->matches(QKeySequence::Paste))
        return OLTableAction::Paste;
    if (event->matches(QKeySequence::SelectAll))
        return OLTableAction::SelectAll;
    // Backspace is compared by key code, so it counts with modifiers held too.
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace)
        return OLTableAction::Delete;
    return OLTableAction::Other;
}
