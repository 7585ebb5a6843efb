/*
 * Turns a hot key between its stored dictionary, its two numbers and Qt's keyboard modifiers.
 * convertStoredValueOnce() rewrites another system's key code and flags in the defaults
 * themselves; fromPlist() does no such conversion, so it has to come before the stored value is
 * read. Reading and writing share the two dictionary keys and the four flag bits, and -1 marks a
 * number that is absent or out of range.
 */
#include "preferences/OLHotKeyCombination.h"

#include "util/OLPreferenceKeys.h"
#include "platform/foundation/UserDefaults.h"

#include <limits>

namespace {
const QString KeyCodeKey = QStringLiteral("keyCode");
const QString ModifiersKey = QStringLiteral("modifiers");

// Accepts 1 up to the largest int and answers -1 for a missing, non-numeric or other value. The
// number is read as 64 bits first, so that 2147483648 is refused and not wrapped to a negative
// int.
int readNumber(const QVariantMap& plist, const QString& key) {
    bool ok = false;
    const qlonglong value = plist.value(key).toLongLong(&ok);
    return ok && value >= 1 && value <= std::numeric_limits<int>::max() ? int(value) : -1;
}
const QString ConvertedKey = QStringLiteral("OLSidewickAgentHotKeyConvertedKey");
// 0x100 + 0x200 + 0x800 + 0x1000 = 0x1B00. A bit outside this mask is what marks a stored value as
// the other system's.
constexpr int KnownFlags = OLHotKeyCombination::CommandKey | OLHotKeyCombination::ShiftKey |
                           OLHotKeyCombination::OptionKey | OLHotKeyCombination::ControlKey;

// Virtual key codes of the ANSI keyboard of the system the hot key first came from.
const std::pair<int, int> kVirtualKeys[] = {
    {0, Qt::Key_A},       {1, Qt::Key_S},          {2, Qt::Key_D},
    {3, Qt::Key_F},       {4, Qt::Key_H},          {5, Qt::Key_G},
    {6, Qt::Key_Z},       {7, Qt::Key_X},          {8, Qt::Key_C},
    {9, Qt::Key_V},       {11, Qt::Key_B},         {12, Qt::Key_Q},
    {13, Qt::Key_W},      {14, Qt::Key_E},         {15, Qt::Key_R},
    {16, Qt::Key_Y},      {17, Qt::Key_T},         {18, Qt::Key_1},
    {19, Qt::Key_2},      {20, Qt::Key_3},         {21, Qt::Key_4},
    {22, Qt::Key_6},      {23, Qt::Key_5},         {24, Qt::Key_Equal},
    {25, Qt::Key_9},      {26, Qt::Key_7},         {27, Qt::Key_Minus},
    {28, Qt::Key_8},      {29, Qt::Key_0},         {30, Qt::Key_BracketRight},
    {31, Qt::Key_O},      {32, Qt::Key_U},         {33, Qt::Key_BracketLeft},
    {34, Qt::Key_I},      {35, Qt::Key_P},         {36, Qt::Key_Return},
    {37, Qt::Key_L},      {38, Qt::Key_J},         {39, Qt::Key_Apostrophe},
    {40, Qt::Key_K},      {41, Qt::Key_Semicolon}, {42, Qt::Key_Backslash},
    {43, Qt::Key_Comma},  {44, Qt::Key_Slash},     {45, Qt::Key_N},
    {46, Qt::Key_M},      {47, Qt::Key_Period},    {48, Qt::Key_Tab},
    {49, Qt::Key_Space},  {50, Qt::Key_QuoteLeft}, {51, Qt::Key_Backspace},
    {53, Qt::Key_Escape}, {96, Qt::Key_F5},        {97, Qt::Key_F6},
    {98, Qt::Key_F7},     {99, Qt::Key_F3},        {100, Qt::Key_F8},
    {101, Qt::Key_F9},    {103, Qt::Key_F11},      {109, Qt::Key_F10},
    {111, Qt::Key_F12},   {118, Qt::Key_F4},       {120, Qt::Key_F2},
    {122, Qt::Key_F1},
};
} // namespace

OLHotKeyCombination OLHotKeyCombination::linuxDefault() {
    return {Qt::Key_Backslash, ControlKey | OptionKey};
}

// A code that the table lacks, such as 10, gives -1, which convertStoredValueOnce() turns into the
// default.
int OLHotKeyCombination::qtKeyForVirtualKeyCode(int virtualKeyCode) {
    for (const auto& [code, key] : kVirtualKeys)
        if (code == virtualKeyCode)
            return key;
    return -1;
}

bool OLHotKeyCombination::convertStoredValueOnce(UserDefaults& defaults) {
    if (defaults.boolForKey(ConvertedKey))
        return false;
    // Set before the checks below, so that a run which finds nothing to convert also counts as the
    // one run.
    defaults.setBool(ConvertedKey, true);
    if (!defaults.hasStoredValue(OLSidewickAgentHotKeyPreferenceKey))
        return false;
    const QVariantMap plist = defaults.dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey);
    bool ok = false;
    const qlonglong flags = plist.value(ModifiersKey).toLongLong(&ok);
    // Flags made up of the four bits alone, such as 0x1800, count as this encoding already and
    // stay untouched.
    if (!ok || flags <= 0 || !(flags & ~qlonglong(KnownFlags)))
        return false;
    const int key = qtKeyForVirtualKeyCode(plist.value(KeyCodeKey).toInt());
    // Key code 49 with flags 0x1101 becomes Qt::Key_Space with 0x1100: the mask drops the lowest
    // bit.
    OLHotKeyCombination converted{key, int(flags & KnownFlags)};
    // The old default needs a case of its own: 0x23FF & 0x1B00 is 0x300, which would make it
    // Command+Shift+Backslash. Flags with none of the four bits, such as 0xFF, leave 0, which
    // isValid() would reject.
    if (key < 0 || converted.modifiers == 0 || (plist.value(KeyCodeKey).toInt() == 42 && flags == 0x23FF))
        converted = linuxDefault();
    defaults.setValue(OLSidewickAgentHotKeyPreferenceKey, converted.plist());
    return true;
}

OLHotKeyCombination OLHotKeyCombination::fromPlist(const QVariantMap& plist) {
    if (plist.isEmpty())
        return {};
    return {readNumber(plist, KeyCodeKey), readNumber(plist, ModifiersKey)};
}

QVariantMap OLHotKeyCombination::plist() const {
    // A -1 is written as it stands, and fromPlist() reads it back as -1.
    return {{KeyCodeKey, qlonglong(keyCode)}, {ModifiersKey, qlonglong(modifiers)}};
}

// Modifiers beyond the four, such as the keypad's, are dropped. Control+Alt gives 0x1000 | 0x800 =
// 0x1800.
int OLHotKeyCombination::hotKeyFlags(Qt::KeyboardModifiers modifiers) {
    int flags = 0;
    if (modifiers & Qt::MetaModifier)
        flags |= CommandKey;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShiftKey;
    if (modifiers & Qt::AltModifier)
        flags |= OptionKey;
    if (modifiers & Qt::ControlModifier)
        flags |= ControlKey;
    return flags;
}

Qt::KeyboardModifiers OLHotKeyCombination::keyboardModifiers(int hotKeyFlags) {
    Qt::KeyboardModifiers modifiers;
    // -1 has every bit set, so without this test "none" would turn on all four modifiers.
    if (hotKeyFlags < 0)
        return modifiers;
    if (hotKeyFlags & CommandKey)
        modifiers |= Qt::MetaModifier;
    if (hotKeyFlags & ShiftKey)
        modifiers |= Qt::ShiftModifier;
    if (hotKeyFlags & OptionKey)
        modifiers |= Qt::AltModifier;
    if (hotKeyFlags & ControlKey)
        modifiers |= Qt::ControlModifier;
    return modifiers;
}
