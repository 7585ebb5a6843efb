#include "OLHotKeyCombination.h"

#include <limits>

namespace {
const QString KeyCodeKey = QStringLiteral("keyCode");
const QString ModifiersKey = QStringLiteral("modifiers");

int readNumber(const QVariantMap& plist, const QString& key) {
    bool ok = false;
    const qlonglong value = plist.value(key).toLongLong(&ok);
    return ok && value >= 1 && value <= std::numeric_limits<int>::max() ? int(value) : -1;
}
} // namespace

OLHotKeyCombination OLHotKeyCombination::fromPlist(const QVariantMap& plist) {
    if (plist.isEmpty())
        return {};
    return {readNumber(plist, KeyCodeKey), readNumber(plist, ModifiersKey)};
}

QVariantMap OLHotKeyCombination::plist() const {
    return {{KeyCodeKey, qlonglong(keyCode)}, {ModifiersKey, qlonglong(modifiers)}};
}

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
