#pragma once

#include <QString>

struct _XDisplay;

// Small helpers over an Xlib display shared by the hot key and the typing.
namespace X11Display {

// Opens the display of $DISPLAY, or null (no X server: a Wayland session without X11).
_XDisplay* open();

// The modifier bit that the key of `keysym` sets in the modifier map (Num Lock, Scroll Lock), 0 if none.
unsigned int modifierMaskOfKeysym(_XDisplay* display, unsigned long keysym);

// Runs `call` and reports whether the X server answered it with an error (a grab another
// client holds answers BadAccess).
bool failsWithXError(_XDisplay* display, void (*call)(_XDisplay*, void*), void* context);

// Whether the session is Wayland and whether X11 (Xwayland or a real X server) is reachable;
// the text to tell the user when the hot key and typing cannot work, empty when they can.
QString unavailableReason();

} // namespace X11Display
