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

    // The default hot key here: Control+Alt+Backslash. (The old default, key code 42 with
    // modifiers 0x23FF, was a virtual key code and modifier flags of another system.)
    static OLHotKeyCombination linuxDefault();
    // A stored value in that other system's encoding (modifier bits beyond the four carried
    // here, as in 0x23FF) becomes this system's: the same key as a Qt key and the four
    // modifiers, or the default when the key is unknown. Runs once (a stored flag guards it);
    // answers whether it changed the stored value.
    static bool convertStoredValueOnce(class UserDefaults& defaults);
    // The Qt key of one of that system's virtual key codes, or -1.
    static int qtKeyForVirtualKeyCode(int virtualKeyCode);

    // The recorder's converters between the keyboard's modifiers and the hot-key encoding.
    // Only Shift, Control, Option (Alt) and Command (Meta) are carried.
    static int hotKeyFlags(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers keyboardModifiers(int hotKeyFlags);
};
