/*
 * Holds a key combination on the root window over its own X connection and emits pressed() when
 * its events arrive. grab() stores the keysym and modifiers, and grabKeycode() turns them into a
 * key code and asks the server for it. A socket notifier drives readEvents(), which also takes the
 * grab again after a keyboard mapping change. m_grabbedKeycode is nonzero exactly while a grab is
 * held.
 */
#include "platform/desktop/X11HotKeyGrabber.h"

#include "platform/foundation/Logging.h"
#include "platform/desktop/X11Display.h"
#include "platform/desktop/X11KeySyms.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
struct GrabRequest {
    unsigned int keycode;
    unsigned int modifiers;
    bool grab;
};

// Has the callback shape of failsWithXError(), so one error check covers all lock variants. The
// lock masks are looked up on each run, as they depend on the current modifier map.
void applyGrabs(Display* display, void* context) {
    const auto* request = static_cast<const GrabRequest*>(context);
    const unsigned int numLock = X11Display::modifierMaskOfKeysym(display, XK_Num_Lock);
    const unsigned int scrollLock = X11Display::modifierMaskOfKeysym(display, XK_Scroll_Lock);
    const Window root = DefaultRootWindow(display);
    for (unsigned int locks : X11KeySyms::lockVariants(numLock, scrollLock)) {
        if (request->grab)
            XGrabKey(display, int(request->keycode), request->modifiers | locks, root, False, GrabModeAsync,
                     GrabModeAsync);
        else
            XUngrabKey(display, int(request->keycode), request->modifiers | locks, root);
    }
}
} // namespace

X11HotKeyGrabber::X11HotKeyGrabber(QObject* parent) : QObject(parent) {
    m_display = X11Display::open();
    if (!m_display)
        return;
    // Key releases of a held hot key must not repeat the press.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11HotKeyGrabber::readEvents);
}

X11HotKeyGrabber::~X11HotKeyGrabber() {
    // The notifier watches the display's socket, so it goes before the connection is closed.
    m_notifier.reset();
    if (m_display) {
        releaseGrab();
        XCloseDisplay(m_display);
    }
}

bool X11HotKeyGrabber::grab(unsigned long keysym, unsigned int modifiers, QString* error) {
    if (!m_display) {
        if (error)
            *error = X11Display::unavailableReason();
        return false;
    }
    // Must come before the new modifiers are stored, since releaseGrab() ungrabs with m_modifiers.
    releaseGrab();
    m_keysym = keysym;
    m_modifiers = modifiers;
    const bool grabbed = grabKeycode(error);
    // The round trips above may have moved events from the socket into Xlib's queue, where the
    // notifier no longer sees them.
    QMetaObject::invokeMethod(this, &X11HotKeyGrabber::readEvents, Qt::QueuedConnection);
    return grabbed;
}

void X11HotKeyGrabber::ungrab() {
    releaseGrab();
    // Without a keysym, a later layout change does not grab the key again.
    m_keysym = 0;
}

bool X11HotKeyGrabber::grabKeycode(QString* error) {
    const unsigned int keycode = m_keysym ? XKeysymToKeycode(m_display, m_keysym) : 0;
    if (!keycode) {
        if (error)
            *error = QStringLiteral("the key 0x%1 is not on the keyboard layout").arg(m_keysym, 0, 16);
        return false;
    }
    GrabRequest request{keycode, m_modifiers, true};
    // Some lock variants may have been granted before another was refused, so on failure all of
    // them are released. m_grabbedKeycode stays 0, but m_keysym is kept, and the next layout
    // change tries again.
    if (X11Display::failsWithXError(m_display, applyGrabs, &request)) {
        request.grab = false;
        X11Display::failsWithXError(m_display, applyGrabs, &request);
        if (error)
            *error = QStringLiteral("another application holds this key combination");
        return false;
    }
    m_grabbedKeycode = keycode;
    return true;
}

void X11HotKeyGrabber::releaseGrab() {
    if (!m_grabbedKeycode)
        return;
    GrabRequest request{m_grabbedKeycode, m_modifiers, false};
    X11Display::failsWithXError(m_display, applyGrabs, &request);
    m_grabbedKeycode = 0;
}

void X11HotKeyGrabber::readEvents() {
    bool pressedNow = false;
    bool mappingChanged = false;
    // Drains the whole queue before acting, so several presses read in one pass emit pressed()
    // once. Presses are matched here against the key code held before any new grab.
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == KeyPress && event.xkey.keycode == m_grabbedKeycode)
            pressedNow = true;
        else if (event.type == MappingNotify) {
            // Xlib caches the keyboard mapping; without the refresh, grabKeycode() would look up
            // the key code on the old layout.
            XRefreshKeyboardMapping(&event.xmapping);
            mappingChanged = event.xmapping.request != MappingPointer;
        }
    }
    if (mappingChanged && m_keysym) {
        // The key may sit elsewhere on the new layout.
        releaseGrab();
        QString error;
        if (!grabKeycode(&error))
            qCWarning(lcDesktop).noquote() << "The hot key could not be held after a layout change:" << error;
    }
    if (pressedNow)
        emit pressed();
    // A grab's round trip may have read further events off the socket.
    if (XPending(m_display))
        QMetaObject::invokeMethod(this, &X11HotKeyGrabber::readEvents, Qt::QueuedConnection);
}
