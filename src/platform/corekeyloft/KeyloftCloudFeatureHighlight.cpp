/*
 * Builds the fixed list of presentation pages, with titles and descriptions translated at the time
 * of the call, so a list made before a change of language keeps its old texts.
 */
#include "platform/corekeyloft/KeyloftCloudFeatureHighlight.h"

#include <QCoreApplication>

QList<KeyloftCloudFeatureHighlight> KeyloftCloudFeatureHighlight::setupKeyloftCloudFeaturePages() {
    // The context string is part of the translation lookup and must match the translation files.
    const auto tr = [](const char* text) { return QCoreApplication::translate("KeyloftCloudFeatureHighlight", text); };
    return {
        {tr("Sync Without Thinking"),
         tr("Keyloft Cloud keeps your database the same on every device, as soon as you save a change."),
         QStringLiteral("view-refresh")},
        {tr("Sealed Before It Leaves"),
         tr("Everything is encrypted on your device with your sync key. Keyloft Cloud never sees your data."),
         QStringLiteral("security-high")},
        {tr("Every Device, One Vault"),
         tr("Add a computer or a phone with your sync key and find all your entries there."),
         QStringLiteral("dialog-password")},
    };
}
