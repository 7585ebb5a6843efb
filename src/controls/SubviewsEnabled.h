#pragma once

class QWidget;

// Disables or re-enables every control below view through its direct child widgets (the
// whole tree follows, as Qt disables the children of a disabled widget). Re-enabling only
// undoes this function's own disabling: a child that was disabled for its own reasons
// before stays disabled, and the states of deeper widgets are never touched. Child windows
// are left alone.
void setSubviewsEnabled(QWidget* view, bool enabled);
