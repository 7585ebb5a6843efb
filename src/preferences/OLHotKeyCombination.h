#pragma once

#include <QKeyCombination>
#include <QVariantMap>

// A global hot key: a key code and modifier flags in the hot-key encoding (command 0x100,
// shift 0x200, option 0x800, control 0x1000), stored in user defaults as
// {"keyCode", "modifiers"}. The key code is the Qt key number. -1 in either means none.
struct OLHotKeyCombination {
    static constexpr int CommandKey = 0x0100;
    static constexpr int ShiftKey = 0x0200;
    static constexpr int OptionKey = 0x0800;
    static constexpr int ControlKey = 0x1000;

    int keyCode = -1;
    int modifiers = -1;

    // A missing or empty dictionary gives none; each value below 1 reads as -1.
    static OLHotKeyCombination fromPlist(const QVariantMap& plist);
    QVariantMap plist() const;
    bool isValid() const { return keyCode >= 0 && modifiers > 0; }

    // The recorder's converters between the keyboard's modifiers and the hot-key encoding.
    // Only Shift, Control, Option (Alt) and Command (Meta) are carried.
    static int hotKeyFlags(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers keyboardModifiers(int hotKeyFlags);
};
