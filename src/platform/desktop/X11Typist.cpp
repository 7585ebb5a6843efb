/*
 * Types text by planning first and sending second. typeText has planStrokes turn the characters
 * into Strokes, a key code plus a modifier mask, and only when the whole text could be planned
 * does sendStroke replay the list as XTest key events. Characters the layout lacks borrow an empty
 * key code, and m_remapped records the loan until restoreSpareKeycodes gives it back, from the
 * timer, the destructor or a direct call. These methods share the one display connection opened in
 * the constructor, and a null m_display means typing is unavailable.
 */
#include "platform/desktop/X11Typist.h"

#include "platform/desktop/X11Display.h"
#include "platform/desktop/X11KeySyms.h"

#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <bit>

namespace {
// The key code that sets each modifier bit, 0 when none does.
QList<unsigned int> modifierKeycodes(Display* display) {
    QList<unsigned int> codes(8, 0);
    XModifierKeymap* map = XGetModifierMapping(display);
    // The map is eight rows of max_keypermod codes with 0 in unused slots. With 4 codes per row,
    // modifier 2 has slots 8 to 11, and the first non-zero one is taken.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < map->max_keypermod && !codes[modifier]; ++i)
            codes[modifier] = map->modifiermap[modifier * map->max_keypermod + i];
    XFreeModifiermap(map);
    return codes;
}

void setFocus(Display* display, void* context) {
    XSetInputFocus(display, *static_cast<Window*>(context), RevertToParent, CurrentTime);
}
} // namespace

X11Typist::X11Typist(QObject* parent) : QObject(parent) {
    m_display = X11Display::open();
    int event = 0, error = 0, major = 0, minor = 0;
    // Without the XTest extension no key can be sent, so the connection is dropped and the null
    // pointer makes isAvailable() answer false.
    if (m_display && !XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
    m_restoreTimer.setSingleShot(true);
    m_restoreTimer.setInterval(1000);
    connect(&m_restoreTimer, &QTimer::timeout, this, &X11Typist::restoreSpareKeycodes);
}

X11Typist::~X11Typist() {
    if (!m_display)
        return;
    // The keyboard mapping belongs to the X server, not to this connection, so remapped codes
    // would outlast the object if they were not put back before closing.
    restoreSpareKeycodes();
    XCloseDisplay(m_display);
}

unsigned long X11Typist::focusedWindow() const {
    if (!m_display)
        return 0;
    Window window = 0;
    int revert = 0;
    XGetInputFocus(m_display, &window, &revert);
    // None (0) and PointerRoot (1) are focus modes rather than windows, so both are answered as 0.
    return window > PointerRoot ? window : 0;
}

void X11Typist::focusWindow(unsigned long window) {
    if (!m_display || !window)
        return;
    // A window manager activates the window on this request; without one the focus is set.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: the user's own request
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    Window target = window;
    // XSetInputFocus raises an X error when the window is gone or not viewable. The result is
    // dropped, so the caller is not told whether the focus moved.
    X11Display::failsWithXError(m_display, setFocus, &target);
}

bool X11Typist::modifiersHeld() const {
    if (!m_display)
        return false;
    char keys[32];
    // The server answers with one bit per key code: code 50 is bit 2 of byte 6.
    XQueryKeymap(m_display, keys);
    XModifierKeymap* map = XGetModifierMapping(m_display);
    bool held = false;
    // Walks all eight modifier rows, so a lock key counts while it is physically down, but not a
    // lock that is merely on. Code 0 marks an empty slot.
    for (int i = 0; i < 8 * map->max_keypermod && !held; ++i) {
        const unsigned int code = map->modifiermap[i];
        held = code && (keys[code / 8] & (1 << (code % 8)));
    }
    XFreeModifiermap(map);
    return held;
}

QList<unsigned int> X11Typist::remappedKeycodes() const {
    QList<unsigned int> codes;
    for (const auto& pair : m_remapped)
        codes.append(pair.second);
    return codes;
}

// Fills `strokes` without sending a key; m_display must not be null. On false the list may hold
// the characters before the failing one, and spare codes taken for them stay in m_remapped, so the
// caller drops the list and still schedules the restore.
bool X11Typist::planStrokes(const QString& text, QList<Stroke>* strokes, QString* error) {
    XkbDescPtr xkb = XkbGetMap(m_display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) {
        if (error)
            *error = tr("The keyboard layout cannot be read.");
        return false;
    }
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    const QList<unsigned int> modifierCodes = modifierKeycodes(m_display);
    bool ok = true;
    for (char32_t c : text.toUcs4()) {
        const unsigned long keysym = X11KeySyms::keysymForCharacter(c);
        if (!keysym) {
            if (error)
                *error = tr("The character U+%1 cannot be typed.").arg(unsigned(c), 4, 16, QLatin1Char('0'));
            ok = false;
            break;
        }
        Stroke best{0, 0};
        // Higher than any real cost, since a mask of eight modifiers costs at most 8. The search
        // ends early at cost 0, a key that needs no modifier.
        int bestCost = 99;
        for (int code = xkb->min_key_code; code <= xkb->max_key_code && bestCost > 0; ++code) {
            const int groups = XkbKeyNumGroups(xkb, code);
            if (groups == 0)
                continue;
            // A key with fewer groups than the active layout number is read in its first group.
            const int group = state.group < groups ? state.group : 0;
            const int width = XkbKeyGroupWidth(xkb, code, group);
            for (int level = 0; level < width; ++level) {
                const KeySym sym = XkbKeySymEntry(xkb, code, level, group);
                // A different keysym also matches when it types the same character. Empty levels
                // are skipped, since `keysym` is not 0 here.
                if (sym != keysym && (!sym || X11KeySyms::characterForKeysym(sym) != c))
                    continue;
                unsigned int modifiers = 0;
                // Level 0 is taken to need no modifiers. A higher level needs an active map entry
                // that leads to it, and entries that involve Caps Lock are passed over because
                // typeText releases that lock before sending.
                bool reachable = level == 0;
                XkbKeyTypePtr type = XkbKeyKeyType(xkb, code, group);
                for (int i = 0; !reachable && i < type->map_count; ++i) {
                    const XkbKTMapEntryRec& entry = type->map[i];
                    if (entry.active && entry.level == level && !(entry.mods.mask & LockMask)) {
                        modifiers = entry.mods.mask;
                        reachable = true;
                    }
                }
                // sendStroke presses a real key for each modifier bit, so a level whose modifier
                // has no key is unusable.
                for (int bit = 0; reachable && bit < 8; ++bit)
                    if ((modifiers & (1u << bit)) && !modifierCodes[bit])
                        reachable = false;
                // The cost is the number of modifiers to press: one for Shift, two for Shift with
                // AltGr. On a tie the lower key code wins, as only a smaller cost replaces the
                // best.
                const int cost = std::popcount(modifiers);
                if (reachable && cost < bestCost) {
                    best = {unsigned(code), modifiers};
                    bestCost = cost;
                }
            }
        }
        if (!best.keycode) {
            // The borrowed code carries its keysym at the first level, so it is pressed without
            // modifiers.
            best = {spareKeycodeFor(keysym), 0};
            if (!best.keycode) {
                if (error)
                    *error = tr("No spare key is left to type the character U+%1.")
                                 .arg(unsigned(c), 4, 16, QLatin1Char('0'));
                ok = false;
                break;
            }
        }
        strokes->append(best);
    }
    XkbFreeKeyboard(xkb, 0, True);
    return ok;
}

unsigned int X11Typist::spareKeycodeFor(unsigned long keysym) {
    // A character that occurs twice, or was typed shortly before, reuses its code instead of using
    // up another.
    for (const auto& pair : m_remapped)
        if (pair.first == keysym)
            return pair.second;
    int minCode = 0, maxCode = 0, perCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    KeySym* map = XGetKeyboardMapping(m_display, KeyCode(minCode), maxCode - minCode + 1, &perCode);
    unsigned int spare = 0;
    // From the top: the low key codes are the keyboard's own keys.
    for (int code = maxCode; code >= minCode && !spare; --code) {
        bool empty = !remappedKeycodes().contains(unsigned(code));
        // Each code owns perCode consecutive entries. With minCode 8 and perCode 7, code 10 starts
        // at entry 14. A code is spare only when all its entries are NoSymbol.
        for (int i = 0; empty && i < perCode; ++i)
            empty = map[(code - minCode) * perCode + i] == NoSymbol;
        if (empty)
            spare = unsigned(code);
    }
    XFree(map);
    if (!spare)
        return 0;
    KeySym sym = keysym;
    XChangeKeyboardMapping(m_display, int(spare), 1, &sym, 1);
    m_remapped.append({keysym, spare});
    return spare;
}

void X11Typist::sendStroke(const Stroke& stroke) {
    const QList<unsigned int> modifierCodes = modifierKeycodes(m_display);
    // Modifiers go down in rising bit order and come up in reverse, so that they enclose the key's
    // press and release.
    for (int bit = 0; bit < 8; ++bit)
        if (stroke.modifiers & (1u << bit))
            XTestFakeKeyEvent(m_display, modifierCodes[bit], True, CurrentTime);
    XTestFakeKeyEvent(m_display, stroke.keycode, True, CurrentTime);
    XTestFakeKeyEvent(m_display, stroke.keycode, False, CurrentTime);
    for (int bit = 7; bit >= 0; --bit)
        if (stroke.modifiers & (1u << bit))
            XTestFakeKeyEvent(m_display, modifierCodes[bit], False, CurrentTime);
    XSync(m_display, False);
}

bool X11Typist::typeText(const QString& text, QString* error) {
    if (!m_display) {
        if (error)
            *error = X11Display::unavailableReason();
        return false;
    }
    const qsizetype remappedBefore = m_remapped.size();
    QList<Stroke> strokes;
    if (!planStrokes(text, &strokes, error)) {
        // Planning may have remapped codes before it met the failing character, so the restore is
        // scheduled here too.
        m_restoreTimer.start();
        return false;
    }
    if (m_remapped.size() > remappedBefore) {
        // Let the receiving application read the new mapping before the keys arrive.
        XSync(m_display, False);
        QThread::msleep(50);
    }
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    const bool capsLocked = state.locked_mods & LockMask;
    // The plan assumes Caps Lock is off; with it on, a planned plain "a" would arrive as "A".
    if (capsLocked)
        XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, 0);
    for (const Stroke& stroke : strokes) {
        sendStroke(stroke);
        QThread::msleep(4);
    }
    if (capsLocked)
        XkbLockModifiers(m_display, XkbUseCoreKbd, LockMask, LockMask);
    XSync(m_display, False);
    // Starting a running timer restarts it, so the borrowed codes last the full delay after the
    // latest text.
    m_restoreTimer.start();
    return true;
}

void X11Typist::restoreSpareKeycodes() {
    if (!m_display || m_remapped.isEmpty())
        return;
    for (const auto& pair : m_remapped) {
        // NoSymbol makes the code empty again, so spareKeycodeFor can pick it for another
        // character.
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, int(pair.second), 1, &none, 1);
    }
    m_remapped.clear();
    XSync(m_display, False);
}
