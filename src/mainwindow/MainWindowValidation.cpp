/*
 * Decides from a MainWindowState snapshot whether a command is enabled, with separate rules for
 * menus, other interface items, the toolbar, and the toolbar's copy and paste. Each function tests
 * in order and the first match answers, so the general blocks come before the single commands and
 * moving a test can change results. The functions keep no state and change nothing; the caller has
 * to fill in the snapshot anew before asking. A command without a rule is enabled at the end,
 * except in the pasteboard function, where it is disabled.
 */
#include "mainwindow/MainWindowValidation.h"

#include <QSet>

namespace {
bool isOneOf(const QString& action, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (action == QLatin1String(name))
            return true;
    return false;
}

bool categoryRowSelected(const MainWindowState& s) {
    // Rows 0 to 4 and negative rows fail. Removing a category is looser and accepts rows from 0
    // up, so row 3 can pass there but not here.
    return s.selectedCategoryRow >= 5;
}
bool entryOfTypeZero(const MainWindowState& s) {
    return s.selectedEntryType == 0;
}
} // namespace

MenuValidation MainWindowValidation::validateMenuItem(const QString& action, const MainWindowState& s) {
    MenuValidation off;
    auto on = [](bool enabled) { return MenuValidation{enabled, false, Qt::Unchecked}; };
    // Showing and hiding the toolbar is always possible (its title is the window's business).
    if (action == QLatin1String("toggleToolbarShown"))
        return on(true);
    // From here on a running large change or a block disables everything, whatever the command.
    if (s.applyingLargeChangeset || s.blocking)
        return off;
    // While a sync holds the database, only actions marked as valid during sync go on to the rules
    // below.
    if (s.syncBlocksDatabase && !s.actionValidDuringSync)
        return off;
    // Answered before the lock test, so the result is the same locked or unlocked.
    if (action == QLatin1String("addImage"))
        return {false, true, Qt::Unchecked};
    if (s.locked)
        return off;
    if (isOneOf(action, {"showExport", "showExportHelp", "showHelp", "showExportFavorites", "showExportImages",
                         "showExportFavoritesImages"}))
        return on(true);
    if (isOneOf(action, {"showExportSelectedEntries", "showExportSelectedEntriesImages"}))
        return on(s.entryRowSelected && s.mainWindowFrontmost);
    if (isOneOf(action, {"showCSVImportChooser", "showKeyloftImportChooser", "showLastPassChooser",
                         "show1PasswordCSVChooser", "show1PasswordPUXChooser", "showKeeperChooser",
                         "showKeepassChooser", "showEnpassChooser", "showRoboformChooser", "showMsecureChooser",
                         "showBitwardenChooser", "showDashlaneImportChooser", "showImportHelp", "changeExportFormat"}))
        return on(true);
    // The commands answered above do not need the main window in front, apart from the export of
    // selected entries, which tests it itself. All those below do.
    if (!s.mainWindowFrontmost)
        return off;
    if (action == QLatin1String("showQuickLook")) {
        if (s.selectedEntryType >= 0 && s.magnifiableField)
            return on(true);
        return {false, true, Qt::Unchecked};
    }
    if (isOneOf(action, {"toggleMasking", "launchField", "reviewPassword", "toggleAllMaskedFields"}))
        return on(entryOfTypeZero(s) && s.entryEditorAllows);
    if (action == QLatin1String("showEntryInfoWindow"))
        return on(s.selectedEntryType >= 0);
    if (isOneOf(action, {"addEntry", "addNote", "addCategory"}))
        return on(true);
    if (action == QLatin1String("removeCategory"))
        return on(s.selectedCategoryRow >= 0 && s.onlyCategoryRowsSelected);
    if (action == QLatin1String("editCategory"))
        return on(categoryRowSelected(s));
    // A clicked row counts as well as a selected one, so a context menu works on an unselected
    // entry.
    if (action == QLatin1String("editEntry"))
        return on(s.entryRowSelected || s.entryRowClicked);
    if (isOneOf(action, {"addFieldOrAttachment", "removeFieldOrAttachments"}))
        return on(s.entryEditorAllows);
    if (action == QLatin1String("toggleFavoriteStatus")) {
        if (!s.entryRowSelected && !s.entryRowClicked)
            return off;
        MenuValidation result = on(true);
        // With three target entries, no favorites gives unchecked, three give checked and one or
        // two give partially checked. Zero is tested first, so an empty target is unchecked.
        result.state = s.targetFavoriteCount == 0                    ? Qt::Unchecked
                       : s.targetFavoriteCount == s.targetEntryCount ? Qt::Checked
                                                                     : Qt::PartiallyChecked;
        return result;
    }
    // Moving needs a second category to move to and at least one entry.
    if (action == QLatin1String("moveEntries"))
        return on(s.categoryCount >= 2 && s.targetEntryCount >= 1);
    // A new command that depends on a selection needs its own test above, or it is enabled here.
    return on(true);
}

bool MainWindowValidation::validateUserInterfaceItem(const QString& action, const MainWindowState& s) {
    // The lock is not tested for all commands here, as it is for menus; getInfo, editTypes and
    // showBackups test it themselves.
    if (s.applyingLargeChangeset || s.blocking)
        return false;
    if (isOneOf(action, {"addEntry", "addNote", "removeEntry"}))
        return true;
    if (action == QLatin1String("removeCategory"))
        return s.selectedCategoryRow >= 0 && s.onlyCategoryRowsSelected;
    if (action == QLatin1String("editEntry"))
        return s.entryRowSelected;
    if (action == QLatin1String("editCategory"))
        return categoryRowSelected(s);
    if (isOneOf(action, {"addFieldOrAttachment", "toggleAllMaskedFields"}))
        return entryOfTypeZero(s);
    if (action == QLatin1String("getInfo"))
        return !s.locked;
    if (isOneOf(action, {"editTypes", "showBackups"}))
        return !s.locked;
    return true;
}

bool MainWindowValidation::validateToolbarItem(const QString& action, const MainWindowState& s) {
    if (s.setupNewDatabase || s.applyingLargeChangeset || s.blocking)
        return false;
    if (action == QLatin1String("lockApplication"))
        return !s.locked;
    if (s.locked)
        return false;
    // Enabled for either list: a selected entry, or a category from row 5 on.
    if (action == QLatin1String("delete"))
        return s.entryRowSelected || categoryRowSelected(s);
    if (action == QLatin1String("editEntry"))
        return s.entryRowSelected;
    return true;
}

bool MainWindowValidation::validatePasteboardToolbarItem(const QString& action, const MainWindowState& s) {
    if (s.locked || s.setupNewDatabase || s.applyingLargeChangeset || s.blocking)
        return false;
    if (action == QLatin1String("copy")) {
        // Selected fields come first. If the fields table has the focus but nothing selected, copy
        // is off and does not fall back to the entry or category.
        if (s.hasSelectedFields)
            return true;
        if (s.fieldsTableFocused)
            return false;
        return s.entryRowSelected || categoryRowSelected(s);
    }
    // Needs pasteboard content and a database that no sync is holding.
    if (action == QLatin1String("paste"))
        return !s.syncBlocksDatabase && s.pasteboardHasContent;
    return false;
}
