#pragma once

#include <QString>
#include <Qt>

// Translations between Qt's key numbers and characters and the X11 keysyms and modifier
// masks that the hot key and the typing use. Widget-free, so that they are tested by tables.
namespace X11KeySyms {

// The keysym of a Qt key number (Qt::Key), or 0 when X11 has none for it. Letters give their
// lower-case keysym, the one at the key's first level.
unsigned long keysymForQtKey(int qtKey);

// The keysym that types `c`: Latin-1 keysyms for Latin-1, Tab for '\t', Return for '\r' and
// '\n', and Unicode keysyms (0x01000000 + code point) for the rest. 0 for other control codes.
unsigned long keysymForCharacter(char32_t c);

// The character a keysym types, or 0 when it types none (a function key, a dead key).
char32_t characterForKeysym(unsigned long keysym);

// The X11 modifier mask of keyboard modifiers: Shift, Control, Alt (Mod1) and Meta (Mod4,
// the Super key).
unsigned int modifierMask(Qt::KeyboardModifiers modifiers);

// The lock-modifier variants a grab must also hold so that Caps Lock, Num Lock or Scroll Lock
// do not hide the hot key: every combination of the given lock masks, 0 first.
QList<unsigned int> lockVariants(unsigned int numLockMask, unsigned int scrollLockMask);

} // namespace X11KeySyms
