#pragma once

#include <QString>

// What the validation of the main window's menu items, buttons and toolbar items looks
// at, gathered so that the ordered rules run without a widget.
struct MainWindowState {
    bool locked = false;
    bool blocking = false; // a blocking operation runs
    bool applyingLargeChangeset = false;
    bool setupNewDatabase = false;
    bool syncBlocksDatabase = false;    // a manual sync runs, or the session blocks the database
    bool actionValidDuringSync = false; // the application delegate's answer for this action
    bool mainWindowFrontmost = true;
    int selectedCategoryRow = -1; // first selected row, -1 for none
    bool onlyCategoryRowsSelected = false;
    bool entryRowSelected = false;
    bool entryRowClicked = false; // a context menu's row
    int selectedEntryType = -1;   // -1 without a selected entry
    int categoryCount = 0;
    int targetEntryCount = 0; // entries a favourite toggle or move acts on
    int targetFavoriteCount = 0;
    bool entryEditorAllows = true; // the entry editor's own answer for its commands
    bool fieldsTableFocused = false;
    bool hasSelectedFields = false;
    // The field the magnify command would show (the clicked or selected one) exists, neither
    // it nor the entry is a note, and its value is not empty.
    bool magnifiableField = false;
    bool pasteboardHasContent = false;
};

// The outcome of a menu item's validation.
struct MenuValidation {
    bool enabled = false;
    bool hidden = false;
    Qt::CheckState state = Qt::Unchecked; // the favourite toggle's mark
};

// Actions are named by their command ("addEntry", "removeCategory", "lockApplication").
class MainWindowValidation {
public:
    static MenuValidation validateMenuItem(const QString& action, const MainWindowState& state);
    static bool validateUserInterfaceItem(const QString& action, const MainWindowState& state);
    // Lock, delete, new entry / note / category, generator, integrity check, search.
    static bool validateToolbarItem(const QString& action, const MainWindowState& state);
    // Copy and paste.
    static bool validatePasteboardToolbarItem(const QString& action, const MainWindowState& state);
};
