/*
 * Wraps the Xlib calls that need care: opening a display, finding a modifier's bit and catching
 * errors that the server reports late. failsWithXError() swaps in a process-wide error handler
 * that leaves its result in g_errorCode, so two calls must not overlap.
 */
#include "platform/desktop/X11Display.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <X11/Xlib.h>

namespace X11Display {

namespace {
int g_errorCode = 0;
int recordError(Display*, XErrorEvent* event) {
    g_errorCode = event->error_code;
    return 0;
}
} // namespace

// The caller owns the connection and closes it with XCloseDisplay().
Display* open() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    return XOpenDisplay(nullptr);
}

unsigned int modifierMaskOfKeysym(Display* display, unsigned long keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (!code)
        return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned int mask = 0;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (map->modifiermap[modifier * map->max_keypermod + i] == code)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

bool failsWithXError(Display* display, void (*call)(Display*, void*), void* context) {
    // Flushes earlier requests first, so that their errors go to the previous handler and are not
    // blamed on this call.
    XSync(display, False);
    g_errorCode = 0;
    XErrorHandler previous = XSetErrorHandler(recordError);
    call(display, context);
    // Xlib buffers requests and errors come back asynchronously; without this round trip the
    // handler would be restored before they arrive.
    XSync(display, False);
    XSetErrorHandler(previous);
    return g_errorCode != 0;
}

QString unavailableReason() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        return QCoreApplication::translate(
            "X11Display", "This is a Wayland session without X11: the global hot key and typing into other "
                          "applications are not available. Copy fields from the quick-access panel instead.");
    return QCoreApplication::translate("X11Display", "No X11 display: the global hot key and typing into other "
                                                     "applications are not available.");
}

} // namespace X11Display
