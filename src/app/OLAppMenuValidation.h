#pragma once

#include <QString>

#include <optional>

// What the application's menu commands are validated against.
struct OLAppMenuState {
    bool locked = true;
    bool syncInProgress = false;
    bool sessionBlocksDatabaseOperations = false;
    bool applyingLargeChangeset = false;
    bool blockingOperationInProgress = false;
    bool hasSyncKey = false;
    bool cloudIsSyncService = false;
};

// The outcome for one menu item; `hidden` is set only by the rules that show or hide items.
struct OLMenuItemValidation {
    bool enabled = false;
    std::optional<bool> hidden;
};

// The rules by which the application delegate enables, disables or hides its menu commands.
// Actions are named by their selectors ("toggleApplicationLock:").
class OLAppMenuValidation {
public:
    // The short list of commands that stay available while a sync runs; the lock and quit
    // commands join it only while the session blocks database operations.
    static bool isValidActionDuringSync(const QString& action, bool sessionBlocksDatabaseOperations);
    static OLMenuItemValidation validateMenuItem(const QString& action, const OLAppMenuState& state);
    // Other interface items (toolbar buttons) that send to the delegate.
    static bool validateUserInterfaceItem(const OLAppMenuState& state);
};
