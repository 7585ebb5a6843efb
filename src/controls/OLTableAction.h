#pragma once

#include <QKeyEvent>

// The edit commands a table hands to its responder, plus the ones it answers itself.
enum class OLTableAction {
    Copy,
    Cut,
    Paste,
    Delete,
    SelectAll,
    Other,
};

// The command a key press stands for (the standard shortcuts, Delete and Backspace for delete).
OLTableAction tableActionForKeyEvent(const QKeyEvent* event);
