/*
 * Translates Qt keys, characters and modifiers into the keysyms and masks that X11 uses, and one
 * keysym form back into a character. The functions keep no state. A result of 0 means that there
 * is no translation, except for the masks, where it means no modifier.
 */
#include "platform/desktop/X11KeySyms.h"

#include <QList>

#include <X11/X.h>
#include <X11/keysym.h>

namespace X11KeySyms {

namespace {
struct KeyPair {
    int qtKey;
    unsigned long keysym;
};

const KeyPair kSpecialKeys[] = {
    {Qt::Key_Escape, XK_Escape},       {Qt::Key_Tab, XK_Tab},        {Qt::Key_Backtab, XK_ISO_Left_Tab},
    {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return},  {Qt::Key_Enter, XK_KP_Enter},
    {Qt::Key_Insert, XK_Insert},       {Qt::Key_Delete, XK_Delete},  {Qt::Key_Pause, XK_Pause},
    {Qt::Key_Print, XK_Print},         {Qt::Key_Home, XK_Home},      {Qt::Key_End, XK_End},
    {Qt::Key_Left, XK_Left},           {Qt::Key_Up, XK_Up},          {Qt::Key_Right, XK_Right},
    {Qt::Key_Down, XK_Down},           {Qt::Key_PageUp, XK_Page_Up}, {Qt::Key_PageDown, XK_Page_Down},
    {Qt::Key_Space, XK_space},         {Qt::Key_Menu, XK_Menu},
};
} // namespace

unsigned long keysymForQtKey(int qtKey) {
    // Letters give the lowercase keysym, with Shift left to the modifier mask: Qt::Key_C (0x43) is
    // 2 past Key_A and becomes XK_c (0x63).
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return XK_a + (qtKey - Qt::Key_A);
    // In Latin-1 the Qt key number and the keysym are equal. Space, 0x20, is left to the table
    // below.
    if (qtKey > 0x20 && qtKey <= 0xff && qtKey != 0x7f)
        return unsigned(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return XK_F1 + (qtKey - Qt::Key_F1);
    for (const KeyPair& pair : kSpecialKeys)
        if (pair.qtKey == qtKey)
            return pair.keysym;
    return 0;
}

unsigned long keysymForCharacter(char32_t c) {
    // Tab and the line ends are handled before the control characters are refused below; both CR
    // and LF become Return.
    if (c == U'\t')
        return XK_Tab;
    if (c == U'\r' || c == U'\n')
        return XK_Return;
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff))
        return c;
    if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0x10ffff)
        return 0;
    // Characters beyond Latin-1 use X11's Unicode keysyms: U+20AC becomes 0x010020ac.
    return 0x01000000UL + c;
}

char32_t characterForKeysym(unsigned long keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return char32_t(keysym);
    if ((keysym & 0xff000000UL) == 0x01000000UL)
        return char32_t(keysym & 0x00ffffffUL);
    // The euro sign also has an older keysym of its own outside the Unicode range.
    if (keysym == XK_EuroSign)
        return U'\u20ac';
    return 0;
}

// Alt and Meta follow the usual X11 assignment to Mod1 and Mod4; the modifier map is not
// consulted.
unsigned int modifierMask(Qt::KeyboardModifiers modifiers) {
    unsigned int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= ControlMask;
    if (modifiers & Qt::AltModifier)
        mask |= Mod1Mask;
    if (modifiers & Qt::MetaModifier)
        mask |= Mod4Mask;
    return mask;
}

QList<unsigned int> lockVariants(unsigned int numLockMask, unsigned int scrollLockMask) {
    QList<unsigned int> masks{0};
    for (unsigned int lock : {unsigned(LockMask), numLockMask, scrollLockMask}) {
        // A lock with no key has mask 0, and two locks may share a bit; either would only repeat
        // masks already listed.
        if (!lock || masks.contains(lock))
            continue;
        // The count is taken before appending, so each lock doubles the list once. Masks 0x02 and
        // 0x10 turn {0} into {0, 0x02} and then {0, 0x02, 0x10, 0x12}.
        const qsizetype count = masks.size();
        for (qsizetype i = 0; i < count; ++i)
            masks.append(masks.at(i) | lock);
    }
    return masks;
}

} // namespace X11KeySyms
