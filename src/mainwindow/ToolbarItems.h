#pragma once

#include "util/OLAppStateKeys.h"

#include <QString>
#include <QStringList>

// The main window's toolbar items: their identifiers, texts and commands, and the two
// default sets.
class ToolbarItems {
public:
    struct Item {
        QString identifier;
        const char* label; // texts translated in the EditWindowController context
        const char* paletteLabel;
        const char* toolTip;
        QString action; // the command it sends, as validation names it
    };

    static inline const QString FlexibleSpace = QStringLiteral("NSToolbarFlexibleSpaceItem");

    static QStringList allowedItemIdentifiers();
    // The legacy set for databases made before 5.0.0 (or of unknown age), else the current set.
    static QStringList defaultItemIdentifiers(const QString& setupVersion);
    // The item's description; null (and a log line) for an unknown identifier.
    static const Item* itemForIdentifier(const QString& identifier);
};
