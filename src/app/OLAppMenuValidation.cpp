/*
 * Decides from an action's name and a snapshot of the application's state whether a menu command
 * is enabled and, for a few, whether it is hidden. The rules run from the broadest to the
 * narrowest and the first match decides, so their order is part of the behavior. Nothing is stored
 * between calls, and names are compared as exact text, colon included.
 */
#include "app/OLAppMenuValidation.h"

#include <QSet>

namespace {
// Being listed here only gets an action past the sync test in validateMenuItem; the later rules
// still apply. "showSyncDebugLog:" is not in alwaysEnabled, for example, so it needs an unlocked
// application even though a sync does not disable it.
const QSet<QString>& alwaysValidDuringSync() {
    static const QSet<QString> actions{
        QStringLiteral("showKeyloftDocumentation:"), QStringLiteral("showGettingStarted:"),
        QStringLiteral("joinMailingList:"),          QStringLiteral("showHelpKeyboardShortcts:"),
        QStringLiteral("showSidewickAgentSetup:"),   QStringLiteral("showReleaseNotesWindow:"),
        QStringLiteral("openCommunityForum:"),       QStringLiteral("emailSupport:"),
        QStringLiteral("showAboutPanel:"),           QStringLiteral("showSyncDebugLog:")};
    return actions;
}

// Enabled even while locked, but only once the sync and blocking tests have passed:
// "showMainWindow:" is missing from the sync list and is therefore disabled during a sync.
const QSet<QString>& alwaysEnabled() {
    static const QSet<QString> actions{QStringLiteral("dismissLoginSheetAndQuit:"),
                                       QStringLiteral("showMainWindow:"),
                                       QStringLiteral("showKeyloftDocumentation:"),
                                       QStringLiteral("showGettingStarted:"),
                                       QStringLiteral("showHelp:"),
                                       QStringLiteral("showHelpKeyboardShortcts:"),
                                       QStringLiteral("joinMailingList:"),
                                       QStringLiteral("showAboutPanel:"),
                                       QStringLiteral("openCommunityForum:"),
                                       QStringLiteral("emailSupport:")};
    return actions;
}

const QSet<QString>& needSyncKey() {
    static const QSet<QString> actions{QStringLiteral("addNewDevice:"), QStringLiteral("backupSyncKey:"),
                                       QStringLiteral("showSyncInfo:"), QStringLiteral("deleteSyncKey:")};
    return actions;
}

// Leaves `hidden` unset, which is different from false: the rule has no say in whether the item is
// shown.
OLMenuItemValidation enabledIf(bool enabled) {
    return OLMenuItemValidation{enabled, std::nullopt};
}
} // namespace

bool OLAppMenuValidation::isValidActionDuringSync(const QString& action, bool sessionBlocksDatabaseOperations) {
    if (alwaysValidDuringSync().contains(action))
        return true;
    if (action == QLatin1String("toggleApplicationLock:") || action == QLatin1String("dismissLoginSheetAndQuit:"))
        return sessionBlocksDatabaseOperations;
    return false;
}

// During an ordinary sync "toggleApplicationLock:" is disabled by the first test. If the session
// blocks database operations, it passes that test and then depends on the lock state alone,
// provided no changeset or blocking operation is under way.
OLMenuItemValidation OLAppMenuValidation::validateMenuItem(const QString& action, const OLAppMenuState& state) {
    const bool validDuringSync = isValidActionDuringSync(action, state.sessionBlocksDatabaseOperations);
    if ((state.syncInProgress || state.sessionBlocksDatabaseOperations) && !validDuringSync)
        return enabledIf(false);
    // Stands before the rules for single actions, so it also disables "checkForUpdates:" and the
    // alwaysEnabled list.
    if (state.applyingLargeChangeset || state.blockingOperationInProgress)
        return enabledIf(false);
    if (action == QLatin1String("checkForUpdates:"))
        return enabledIf(true);
    if (action == QLatin1String("toggleApplicationLock:") || action == QLatin1String("showPreferencePanel:"))
        return enabledIf(!state.locked);
    // Hidden whenever the cloud is already the sync service, separately from the enabled flag,
    // which follows only the lock.
    if (action == QLatin1String("promptForKeyloftCloudUpgrade:"))
        return OLMenuItemValidation{!state.locked, state.cloudIsSyncService};
    if (alwaysEnabled().contains(action))
        return enabledIf(true);
    if (needSyncKey().contains(action))
        return enabledIf(state.hasSyncKey && !state.locked);
    if (action == QLatin1String("setupSyncKey:")) {
        // Shown only when unlocked and without a sync key. The needSyncKey commands want a key
        // instead, so the two groups are never enabled together, and while locked neither is.
        const bool hide = state.locked || state.hasSyncKey;
        return OLMenuItemValidation{!hide, hide};
    }
    // An action that no rule names needs an unlocked application.
    return enabledIf(!state.locked);
}

// Unlike validateMenuItem, this looks at neither a running sync nor a blocking operation.
bool OLAppMenuValidation::validateUserInterfaceItem(const OLAppMenuState& state) {
    return !state.locked && !state.applyingLargeChangeset;
}
