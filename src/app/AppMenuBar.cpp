/*
 * Builds the menu bar of a main window and keeps its items in step with the application's state.
 * installMenuBar creates the commands through addMenuAction, which files them in m_menuActions
 * under their selector, and validateMenuItems walks that hash to enable, rename or hide them.
 * Validation runs at the end of the build, when a menu is about to show, when the lock state
 * changes and again before a filed command runs. The rules come from the document, OLSyncRules or
 * OLAppMenuValidation, with menuState gathering the facts for the last of these.
 */
#include "app/AppMenuBar.h"

#include "app/AppDelegate.h"
#include "app/OLAppMenuValidation.h"
#include "document/OLDocument.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowSync.h"
#include "mainwindow/MainWindowValidation.h"
#include "mainwindow/SyncStatusButton.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "preferences/PreferenceController.h"
#include "sync/OLSyncRules.h"
#include "util/ThemeIcons.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// Commands whose windows have no content yet.
const QStringList WindowsNotBuiltYet{};
} // namespace

// The selector serves as the object name, as the key in m_menuActions and as the name the
// validation rules match, so a change has to be made in those places together. The menu owns the
// action; the hash keeps a plain pointer, and adding a selector again replaces the earlier entry.
QAction* AppMenuBar::addMenuAction(QMenu* menu, const QString& selector, const QString& title,
                                   std::function<void()> run) {
    QAction* action = menu->addAction(title);
    action->setObjectName(selector);
    // A shortcut reaches a disabled action too: check it again before running.
    QObject::connect(action, &QAction::triggered, &m_app, [this, selector, run = std::move(run)] {
        // State such as a running sync can change without a menu being opened. The action is
        // looked up again by its selector rather than captured, and the command is skipped when
        // the entry is missing or disabled.
        validateMenuItems();
        if (QAction* current = m_menuActions.value(selector); current && current->isEnabled())
            run();
    });
    m_menuActions.insert(selector, action);
    return action;
}

// The bar is a child of the window and goes with it. The commands capture the delegate's pointer
// and reach the document through it at the click, so the bar can be built before there is a
// document.
QMenuBar* AppMenuBar::installMenuBar(QMainWindow* window) {
    AppDelegate* delegate = &m_app;
    auto* bar = new QMenuBar(window);
    QMenu* app = bar->addMenu(tr("&Keyloft"));
    addMenuAction(app, QStringLiteral("showAboutPanel:"), tr("About Keyloft"),
                  [delegate] { delegate->showAboutPanel(); });
    addMenuAction(app, QStringLiteral("checkForUpdates:"), tr("Check for Updates…"),
                  [delegate] { delegate->checkForUpdates(); });
    addMenuAction(app, QStringLiteral("promptForKeyloftCloudUpgrade:"), tr("Try Keyloft Cloud…"),
                  [delegate] { delegate->promptForKeyloftCloudUpgrade(); });
    app->addSeparator();
    addMenuAction(app, QStringLiteral("showPreferencePanel:"), tr("Preferences…"), [delegate] {
        delegate->showPreferencePanel();
    })->setShortcut(QKeySequence::Preferences);
    app->addSeparator();
    addMenuAction(app, QStringLiteral("toggleApplicationLock:"), tr("Lock Keyloft"), [delegate] {
        delegate->toggleApplicationLock();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    app->addSeparator();
    addMenuAction(app, QStringLiteral("dismissLoginSheetAndQuit:"), tr("Quit Keyloft"), [delegate] {
        delegate->dismissLoginSheetAndQuit();
    })->setShortcut(QKeySequence::Quit);

    // The document's maintenance commands.
    QMenu* database = bar->addMenu(tr("&Database"));
    // Wraps a member function of OLDocument as a menu command. The document is fetched when the
    // command runs, so it is the current one, and without a document nothing happens.
    const auto toDocument = [delegate](void (OLDocument::*command)()) {
        return [delegate, command] {
            if (OLDocument* doc = delegate->document())
                (doc->*command)();
        };
    };
    addMenuAction(database, QStringLiteral("changePassword:"), tr("Change Master Password…"),
                  toDocument(&OLDocument::changePassword));
    database->addSeparator();
    addMenuAction(database, QStringLiteral("showBackups:"), tr("Backups…"), toDocument(&OLDocument::showBackups));
    addMenuAction(database, QStringLiteral("compactDatabase:"), tr("Compact Database…"),
                  toDocument(&OLDocument::compactDatabase));
    addMenuAction(database, QStringLiteral("integrityCheck:"), tr("Run Integrity Check…"),
                  toDocument(&OLDocument::integrityCheck));
    addMenuAction(database, QStringLiteral("getInfo:"), tr("Database Info…"), toDocument(&OLDocument::getInfo));

    QMenu* sync = bar->addMenu(tr("&Sync"));
    // Validation sets or clears this shortcut again from the document's answer, so a new key
    // sequence has to be changed in validateMenuItems as well.
    addMenuAction(sync, QStringLiteral("startSync:"), tr("Start Sync"), [delegate] {
        if (OLDocument* doc = delegate->document())
            doc->startSync();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    QMenu* operations = sync->addMenu(tr("Sync Operation"));
    operations->setObjectName(QStringLiteral("syncOperationMenu"));
    // The number goes into the selector, the action's tag and the argument to the document:
    // Restore becomes selectSyncOperation:21 with tag 21. The suffix keeps the four entries apart
    // in the hash, where one shared selector would keep just the last.
    const QList<std::pair<int, QString>> operationItems{
        {20, tr("Sync")}, {21, tr("Restore")}, {22, tr("Overwrite")}, {23, tr("Merge…")}};
    for (const auto& [tag, title] : operationItems)
        addMenuAction(operations, QStringLiteral("selectSyncOperation:%1").arg(tag), title, [delegate, tag] {
            if (OLDocument* doc = delegate->document())
                doc->selectSyncOperation(tag);
        })->setProperty("tag", tag);
    addMenuAction(sync, QStringLiteral("unlinkCloudService:"), tr("Local Folder Sync"), [delegate] {
        if (OLDocument* doc = delegate->document())
            doc->unlinkCloudService();
    });
    // The window is fetched at the click, not when the menu is built.
    addMenuAction(sync, QStringLiteral("presentAlertForHaltingError:"), tr("Show Auto Sync Error…"),
                  [delegate] { SyncStatusButton::presentAlertForHaltingError(delegate->editWindow()); });
    addMenuAction(sync, QStringLiteral("toggleKeyloftCloudAutoSync:"), tr("Pause Keyloft Cloud Auto Sync"),
                  [] { EditWindowSync::toggleKeyloftCloudAutoSync(); });
    addMenuAction(sync, QStringLiteral("showKeyloftCloudSignInWindow:"), tr("Sign In to Keyloft Cloud…"),
                  [delegate] { delegate->showKeyloftCloudSignInWindow(); });
    sync->addSeparator();
    addMenuAction(sync, QStringLiteral("setupSyncKey:"), tr("Set Up Sync Key…"),
                  [delegate] { delegate->setupSyncKey(); });
    addMenuAction(sync, QStringLiteral("addNewDevice:"), tr("Add a Device…"), [delegate] { delegate->addNewDevice(); });
    addMenuAction(sync, QStringLiteral("backupSyncKey:"), tr("Back Up Sync Key…"),
                  [delegate] { delegate->backupSyncKey(); });
    addMenuAction(sync, QStringLiteral("showSyncInfo:"), tr("Sync Info"), [delegate] { delegate->showSyncInfo(); });
    addMenuAction(sync, QStringLiteral("showSyncDebugLog:"), tr("Sync Debug Log"),
                  [delegate] { delegate->showSyncDebugLog(); });
    sync->addSeparator();
    addMenuAction(sync, QStringLiteral("deleteSyncKey:"), tr("Delete Sync Key…"),
                  [delegate] { delegate->deleteSyncKey(); });

    QMenu* windowMenu = bar->addMenu(tr("&Window"));
    addMenuAction(windowMenu, QStringLiteral("showMainWindow:"), tr("Keyloft"),
                  [delegate] { delegate->showMainWindow(); });
    addMenuAction(windowMenu, QStringLiteral("showRearviewWindow:"), tr("Rearview"), [delegate] {
        if (OLDocument* doc = delegate->document())
            doc->showRearviewWindow();
    });
    // The Settings window's entry, shown while the window is open (PreferenceController hides it).
    QAction* settingsItem = windowMenu->addAction(PreferenceController::windowTitle());
    // Added without addMenuAction, so it is not in m_menuActions and validation leaves its
    // visibility alone. The object name and the tag are there to find it by.
    settingsItem->setObjectName(QStringLiteral("preferenceWindowItem"));
    settingsItem->setProperty("tag", PreferenceController::WindowMenuItemTag);
    settingsItem->setVisible(false);
    settingsItem->setEnabled(false);
    QObject::connect(settingsItem, &QAction::triggered, delegate, [delegate] { delegate->showPreferencePanel(); });

    QMenu* help = bar->addMenu(tr("&Help"));
    addMenuAction(help, QStringLiteral("showKeyloftDocumentation:"), tr("Keyloft Help"), [delegate] {
        delegate->showKeyloftDocumentation();
    })->setShortcut(QKeySequence::HelpContents);
    addMenuAction(help, QStringLiteral("showGettingStarted:"), tr("Getting Started"),
                  [delegate] { delegate->showGettingStarted(); });
    addMenuAction(help, QStringLiteral("showSidewickAgentSetup:"), tr("Sidewick…"), [delegate] {
        if (OLDocument* doc = delegate->document())
            doc->showSidewickAgentSetup();
    });
    addMenuAction(help, QStringLiteral("showHelpKeyboardShortcts:"), tr("Keyboard Shortcuts"),
                  [delegate] { delegate->showHelpKeyboardShortcts(); });
    help->addSeparator();
    addMenuAction(help, QStringLiteral("openCommunityForum:"), tr("Community Forum"),
                  [delegate] { delegate->openCommunityForum(); });
    addMenuAction(help, QStringLiteral("joinMailingList:"), tr("Join Mailing List"),
                  [delegate] { delegate->joinMailingList(); });
    addMenuAction(help, QStringLiteral("emailSupport:"), tr("Email Support"), [delegate] { delegate->emailSupport(); });
    addMenuAction(help, QStringLiteral("openPrivacyPolicyURL:"), tr("Privacy Policy"),
                  [delegate] { delegate->openPrivacyPolicyURL(); });
    help->addSeparator();
    addMenuAction(help, QStringLiteral("showReleaseNotesWindow:"), tr("Release Notes"),
                  [delegate] { delegate->showReleaseNotesWindow(); });

    // Icons of the desktop's theme where it has them.
    const QList<std::pair<const char*, const char*>> icons{{"showAboutPanel:", "help-about"},
                                                           {"checkForUpdates:", "system-software-update"},
                                                           {"showPreferencePanel:", "preferences-system"},
                                                           {"toggleApplicationLock:", "system-lock-screen"},
                                                           {"dismissLoginSheetAndQuit:", "application-exit"},
                                                           {"integrityCheck:", "security-high"},
                                                           {"showKeyloftDocumentation:", "help-contents"}};
    // A selector without an action gives null and is passed over, so the list may name a command
    // the menu lacks.
    for (const auto& [selector, name] : icons) {
        if (QAction* action = m_menuActions.value(QString::fromLatin1(selector)))
            action->setIcon(ThemeIcons::icon(QString::fromLatin1(name)));
    }
    // QMenu does not show the tool tips of its actions unless told to, and validation explains
    // some items through them. The submenu is listed too because it sends its own aboutToShow.
    for (QMenu* menu : {app, database, sync, operations, windowMenu, help}) {
        menu->setToolTipsVisible(true);
        QObject::connect(menu, &QMenu::aboutToShow, delegate, &AppDelegate::validateMenuItems);
    }
    // The bar is the context here, so the connection ends when the bar is destroyed.
    QObject::connect(delegate, &AppDelegate::lockStateChanged, bar, [this] { validateMenuItems(); });
    window->setMenuBar(bar);
    // New actions start out enabled, so the first validation has to come after the last of them is
    // added.
    validateMenuItems();
    return bar;
}

// Gathers the facts once for a whole validation pass, so the items under the general rules are
// judged by the same state.
OLAppMenuState AppMenuBar::menuState() const {
    OLAppMenuState state;
    state.locked = m_app.isLocked();
    state.syncInProgress = m_app.services().isSyncInProgress();
    state.sessionBlocksDatabaseOperations = m_app.services().session().shouldBlockDatabaseOperations();
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    state.hasSyncKey = configuration.hasSyncKey();
    state.cloudIsSyncService = configuration.syncServiceType() == MVSyncConfiguration::KeyloftCloud;
    // A bulk paste or delete in the main window holds off every command of the menu.
    if (EditWindowController* controller = m_app.editWindowController()) {
        // Both flags come from one reading of the window; without a controller they keep the
        // struct's defaults.
        const MainWindowState window = controller->mainWindowState();
        state.blockingOperationInProgress = window.blocking;
        state.applyingLargeChangeset = window.applyingLargeChangeset;
    }
    return state;
}

// The session's block is read anew at each call, since the answer depends on it as well as on the
// selector.
bool AppMenuBar::isValidActionDuringSync(const QString& selector) const {
    return OLAppMenuValidation::isValidActionDuringSync(selector,
                                                        m_app.services().session().shouldBlockDatabaseOperations());
}

// An action takes one of three routes: the document's own sync items, the halting error and auto
// sync items, or the general rules. The loop changes the actions but not the hash, so the iterator
// stays valid.
void AppMenuBar::validateMenuItems() {
    const OLAppMenuState state = menuState();
    OLDocument* doc = m_app.document();
    for (auto it = m_menuActions.cbegin(); it != m_menuActions.cend(); ++it) {
        // The document's sync items follow its own rules.
        const QString selector = it.key().section(u':', 0, 0) + u':';
        // The selector was cut at its first colon, so selectSyncOperation:21 compares as
        // selectSyncOperation: and the four operations share this branch.
        if (selector == QLatin1String("startSync:") || selector == QLatin1String("selectSyncOperation:") ||
            selector == QLatin1String("unlinkCloudService:")) {
            QAction* action = it.value();
            // The tag tells the operations apart; the other two items have no tag property and
            // pass 0. Without a document a default-constructed item is used.
            const OLSyncItemValidation item =
                doc ? doc->validateSyncItem(selector, action->property("tag").toInt()) : OLSyncItemValidation{};
            // An empty title or tool tip means no change, so the text from an earlier pass stays.
            if (!item.title.isEmpty())
                action->setText(item.title);
            if (!item.toolTip.isEmpty())
                action->setToolTip(item.toolTip);
            // An empty key sequence takes the shortcut away, which frees the keys while the
            // document's rules grant none.
            if (selector == QLatin1String("startSync:"))
                action->setShortcut(item.hasShortcut ? QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S) : QKeySequence());
            action->setEnabled(item.enabled);
            continue;
        }
        if (it.key() == QLatin1String("presentAlertForHaltingError:") ||
            it.key() == QLatin1String("toggleKeyloftCloudAutoSync:")) {
            const MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
            const int type = EditWindowController::configuredSyncServiceType();
            // The first letter tells the two selectors apart: p stands for
            // presentAlertForHaltingError:, anything else for the toggle. A third selector added
            // to the condition above would need its own test here.
            const OLSyncItemValidation item =
                it.key().startsWith(u'p') ? OLSyncRules::haltingErrorItem(type, bool(configuration.haltingError()))
                                          : OLSyncRules::autoSyncToggleItem(type, configuration.isEnabled());
            QAction* action = it.value();
            action->setText(item.title);
            action->setVisible(!item.hidden);
            // These rules are given the service type and one flag but not the lock, so the lock is
            // added here.
            action->setEnabled(item.enabled && !state.locked);
            continue;
        }
        const OLMenuItemValidation result = OLAppMenuValidation::validateMenuItem(it.key(), state);
        // A window that is not built yet is not opened empty.
        const bool notBuilt = WindowsNotBuiltYet.contains(it.key());
        if (notBuilt)
            it.value()->setToolTip(tr("This window comes in a later version of Keyloft."));
        // A window on the unbuilt list keeps its command disabled even where the rules would
        // enable it.
        it.value()->setEnabled(result.enabled && !notBuilt);
        // hidden is optional: true hides the item, false shows it, and no value leaves the
        // visibility as it was.
        if (result.hidden)
            it.value()->setVisible(!*result.hidden);
    }
}

// Looks at the list of unbuilt windows alone, so a selector that no menu item uses also gives
// true. While the list is empty the answer is true for every selector.
bool AppMenuBar::isWindowBuilt(const QString& selector) {
    return !WindowsNotBuiltYet.contains(selector);
}
