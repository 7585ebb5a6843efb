/*
 * Holds the fixed table of toolbar items and answers questions about it: which identifiers are
 * allowed, which make up a default toolbar, and what belongs to a given identifier. The table is
 * built once on first use and never changes, so its order is the order of the allowed list, and
 * pointers into it stay valid. The flexible space is not in the table; it is added separately to
 * the allowed list and to both default sets.
 */
#include "mainwindow/ToolbarItems.h"

#include "platform/foundation/Logging.h"

#include <QList>
#include <QVersionNumber>

namespace {
// Builds the full identifier from its short name: "Lock" gives "OLToolbarLockItemIdentifier". The
// table and the default sets both go through here, so a short name must be spelled the same in
// each.
QString id(const char* name) {
    return QStringLiteral("OLToolbar%1ItemIdentifier").arg(QLatin1String(name));
}

// QT_TRANSLATE_NOOP only marks the texts for extraction and leaves them in the source language, so
// whoever shows one must translate it in the EditWindowController context. A new item needs just
// an entry here to become allowed; it joins a default toolbar only when it is also named in
// defaultItemIdentifiers().
const QList<ToolbarItems::Item>& items() {
    static const QList<ToolbarItems::Item> all = {
        {id("Lock"), QT_TRANSLATE_NOOP("EditWindowController", "Lock Keyloft"),
         QT_TRANSLATE_NOOP("EditWindowController", "Lock Keyloft"),
         QT_TRANSLATE_NOOP("EditWindowController", "Lock Keyloft database now"), QStringLiteral("lockApplication")},
        {id("Sync"), QT_TRANSLATE_NOOP("EditWindowController", "Sync"),
         QT_TRANSLATE_NOOP("EditWindowController", "Start Sync"), "", QStringLiteral("sync")},
        {id("AddCategory"), QT_TRANSLATE_NOOP("EditWindowController", "New Category"),
         QT_TRANSLATE_NOOP("EditWindowController", "New Category"),
         QT_TRANSLATE_NOOP("EditWindowController", "Create a new category"), QStringLiteral("addCategory")},
        {id("RemoveDocument"), QT_TRANSLATE_NOOP("EditWindowController", "Delete"),
         QT_TRANSLATE_NOOP("EditWindowController", "Delete"),
         QT_TRANSLATE_NOOP("EditWindowController", "Delete the selected items"), QStringLiteral("delete")},
        {id("AddDocument"), QT_TRANSLATE_NOOP("EditWindowController", "New Entry"),
         QT_TRANSLATE_NOOP("EditWindowController", "New Entry"),
         QT_TRANSLATE_NOOP("EditWindowController", "Create a new entry"), QStringLiteral("addEntry")},
        {id("CopyDocument"), QT_TRANSLATE_NOOP("EditWindowController", "Copy"),
         QT_TRANSLATE_NOOP("EditWindowController", "Copy"),
         QT_TRANSLATE_NOOP("EditWindowController", "Copy the selected record to the clipboard"),
         QStringLiteral("copy")},
        {id("Paste"), QT_TRANSLATE_NOOP("EditWindowController", "Paste"),
         QT_TRANSLATE_NOOP("EditWindowController", "Paste"),
         QT_TRANSLATE_NOOP("EditWindowController", "Paste the data copied to the clipboard"), QStringLiteral("paste")},
        {id("Generator"), QT_TRANSLATE_NOOP("EditWindowController", "Generator"),
         QT_TRANSLATE_NOOP("EditWindowController", "Random Password Generator"),
         QT_TRANSLATE_NOOP("EditWindowController", "Show the Password Generator"), QStringLiteral("showGenerator")},
        {id("Masking"), QT_TRANSLATE_NOOP("EditWindowController", "Show Masked"),
         QT_TRANSLATE_NOOP("EditWindowController", "Show Masked Fields"),
         QT_TRANSLATE_NOOP("EditWindowController", "Show all masked fields on the entry"),
         QStringLiteral("toggleAllMaskedFields")},
        {id("Search"), QT_TRANSLATE_NOOP("EditWindowController", "Search"),
         QT_TRANSLATE_NOOP("EditWindowController", "Search"),
         QT_TRANSLATE_NOOP("EditWindowController",
                           "Search your Keyloft database for matching entry names and field values"),
         QStringLiteral("searchEntries")},
        {id("Note"), QT_TRANSLATE_NOOP("EditWindowController", "New Note"),
         QT_TRANSLATE_NOOP("EditWindowController", "New Note"),
         QT_TRANSLATE_NOOP("EditWindowController", "Create a new Note"), QStringLiteral("addNote")},
        {id("IntegrityCheck"), QT_TRANSLATE_NOOP("EditWindowController", "Integrity Check"),
         QT_TRANSLATE_NOOP("EditWindowController", "Integrity Check"),
         QT_TRANSLATE_NOOP("EditWindowController", "Run Integrity Check"), QStringLiteral("integrityCheck")},
    };
    return all;
}
} // namespace

QStringList ToolbarItems::allowedItemIdentifiers() {
    QStringList ids;
    for (const Item& item : items())
        ids.append(item.identifier);
    // Goes last, after the twelve table entries, and so ends the list of thirteen.
    ids.append(FlexibleSpace);
    return ids;
}

QStringList ToolbarItems::defaultItemIdentifiers(const QString& setupVersion) {
    const QVersionNumber version = QVersionNumber::fromString(setupVersion);
    // An empty string and text that does not start with a number both count as an unknown age and
    // get the legacy set. "4.9.3" is legacy as well, while "5.0.0" and "5.1.2" are not.
    const bool legacy = setupVersion.isEmpty() || version.isNull() || version < QVersionNumber(5, 0, 0);
    // Differs from the current set in having the Note item and in placing the flexible space
    // before Copy and not after Paste. The integrity check is in neither set, so it appears only
    // when the user adds it.
    if (legacy)
        return {id("Lock"),        id("Sync"),      id("RemoveDocument"), id("AddCategory"),
                id("AddDocument"), id("Note"),      FlexibleSpace,        id("CopyDocument"),
                id("Paste"),       id("Generator"), id("Masking"),        id("Search")};
    return {id("Lock"),  id("Sync"),    id("RemoveDocument"), id("AddCategory"), id("AddDocument"), id("CopyDocument"),
            id("Paste"), FlexibleSpace, id("Generator"),      id("Masking"),     id("Search")};
}

const ToolbarItems::Item* ToolbarItems::itemForIdentifier(const QString& identifier) {
    // The loop variable must remain a reference: the returned address then points into the static
    // table, whereas a copy would be gone on return. The caller does not own the result.
    for (const Item& item : items())
        if (item.identifier == identifier)
            return &item;
    // The flexible space ends up here too, although it is allowed, so callers should handle it
    // before asking.
    qCWarning(lcMainWindow).noquote()
        << QStringLiteral("Unrecognized toolbar item identifier '%1' requested, this may be a bug").arg(identifier);
    return nullptr;
}
