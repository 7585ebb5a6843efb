#include "app/AppDelegate.h"

#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowSync.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "mainwindow/MainWindowValidation.h"
#include "app/OLAppMenuValidation.h"
#include "util/OLAppStateKeys.h"
#include "document/OLAuthorizationChallenge.h"
#include "synckey/OLBackupSyncKeyWindowController.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "document/OLLoginViewController.h"
#include "synckey/OLOnBoardAnotherDeviceWindowController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "info/OLReleaseNotesWindowController.h"
#include "sync/OLSyncDebugLogWindowController.h"
#include "info/OLUpgradePitchViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "sync/OLSyncInfoWindowController.h"
#include "sync/OLSyncRules.h"
#include "preferences/PreferenceController.h"
#include "mainwindow/SyncStatusButton.h"
#include "util/ThemeIcons.h"
#include "util/WindowPlacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUrlQuery>

namespace {
const QString KeyboardShortcutsAddress = QStringLiteral("https://keyloft.example.org/help/keyboard-shortcuts/");
const QString CommunityForumAddress = QStringLiteral("https://keyloft.example.org/community/");
const QString SupportAddressKey = QStringLiteral("OLSupportEmailURLKey");
constexpr int SchemaVersion = 31;
// Commands whose windows have no content yet.
const QStringList WindowsNotBuiltYet{};

// Centres an auxiliary window on the main window and shows it.
void showCentredOn(WindowController* controller, QWidget* mainWindow, const QString& title = QString()) {
    QWidget* window = controller->window();
    if (!title.isEmpty())
        window->setWindowTitle(title);
    WindowPlacement::centreOnMainWindow(window, mainWindow);
    controller->showWindow();
}
} // namespace

QAction* AppDelegate::addMenuAction(QMenu* menu, const QString& selector, const QString& title,
                                    std::function<void()> run) {
    QAction* action = menu->addAction(title);
    action->setObjectName(selector);
    // A shortcut reaches a disabled action too: check it again before running.
    connect(action, &QAction::triggered, this, [this, selector, run = std::move(run)] {
        validateMenuItems();
        if (QAction* current = m_menuActions.value(selector); current && current->isEnabled())
            run();
    });
    m_menuActions.insert(selector, action);
    return action;
}

QMenuBar* AppDelegate::installMenuBar(QMainWindow* window) {
    auto* bar = new QMenuBar(window);
    QMenu* app = bar->addMenu(tr("&Keyloft"));
    addMenuAction(app, QStringLiteral("showAboutPanel:"), tr("About Keyloft"), [this] { showAboutPanel(); });
    addMenuAction(app, QStringLiteral("checkForUpdates:"), tr("Check for Updates…"), [this] { checkForUpdates(); });
    addMenuAction(app, QStringLiteral("promptForKeyloftCloudUpgrade:"), tr("Try Keyloft Cloud…"),
                  [this] { promptForKeyloftCloudUpgrade(); });
    app->addSeparator();
    addMenuAction(app, QStringLiteral("showPreferencePanel:"), tr("Preferences…"), [this] {
        showPreferencePanel();
    })->setShortcut(QKeySequence::Preferences);
    app->addSeparator();
    addMenuAction(app, QStringLiteral("toggleApplicationLock:"), tr("Lock Keyloft"), [this] {
        toggleApplicationLock();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    app->addSeparator();
    addMenuAction(app, QStringLiteral("dismissLoginSheetAndQuit:"), tr("Quit Keyloft"), [this] {
        dismissLoginSheetAndQuit();
    })->setShortcut(QKeySequence::Quit);

    // The document's maintenance commands.
    QMenu* database = bar->addMenu(tr("&Database"));
    const auto toDocument = [this](void (OLDocument::*command)()) {
        return [this, command] {
            if (OLDocument* doc = document())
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
    addMenuAction(sync, QStringLiteral("startSync:"), tr("Start Sync"), [this] {
        if (OLDocument* doc = document())
            doc->startSync();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    QMenu* operations = sync->addMenu(tr("Sync Operation"));
    operations->setObjectName(QStringLiteral("syncOperationMenu"));
    const QList<std::pair<int, QString>> operationItems{
        {20, tr("Sync")}, {21, tr("Restore")}, {22, tr("Overwrite")}, {23, tr("Merge…")}};
    for (const auto& [tag, title] : operationItems)
        addMenuAction(operations, QStringLiteral("selectSyncOperation:%1").arg(tag), title, [this, tag] {
            if (OLDocument* doc = document())
                doc->selectSyncOperation(tag);
        })->setProperty("tag", tag);
    addMenuAction(sync, QStringLiteral("unlinkCloudService:"), tr("Local Folder Sync"), [this] {
        if (OLDocument* doc = document())
            doc->unlinkCloudService();
    });
    addMenuAction(sync, QStringLiteral("presentAlertForHaltingError:"), tr("Show Auto Sync Error…"),
                  [this] { SyncStatusButton::presentAlertForHaltingError(editWindow()); });
    addMenuAction(sync, QStringLiteral("toggleKeyloftCloudAutoSync:"), tr("Pause Keyloft Cloud Auto Sync"),
                  [] { EditWindowSync::toggleKeyloftCloudAutoSync(); });
    addMenuAction(sync, QStringLiteral("showKeyloftCloudSignInWindow:"), tr("Sign In to Keyloft Cloud…"),
                  [this] { showKeyloftCloudSignInWindow(); });
    sync->addSeparator();
    addMenuAction(sync, QStringLiteral("setupSyncKey:"), tr("Set Up Sync Key…"), [this] { setupSyncKey(); });
    addMenuAction(sync, QStringLiteral("addNewDevice:"), tr("Add a Device…"), [this] { addNewDevice(); });
    addMenuAction(sync, QStringLiteral("backupSyncKey:"), tr("Back Up Sync Key…"), [this] { backupSyncKey(); });
    addMenuAction(sync, QStringLiteral("showSyncInfo:"), tr("Sync Info"), [this] { showSyncInfo(); });
    addMenuAction(sync, QStringLiteral("showSyncDebugLog:"), tr("Sync Debug Log"), [this] { showSyncDebugLog(); });
    sync->addSeparator();
    addMenuAction(sync, QStringLiteral("deleteSyncKey:"), tr("Delete Sync Key…"), [this] { deleteSyncKey(); });

    QMenu* windowMenu = bar->addMenu(tr("&Window"));
    addMenuAction(windowMenu, QStringLiteral("showMainWindow:"), tr("Keyloft"), [this] { showMainWindow(); });
    addMenuAction(windowMenu, QStringLiteral("showRearviewWindow:"), tr("Rearview"), [this] {
        if (OLDocument* doc = document())
            doc->showRearviewWindow();
    });
    // The Settings window's entry, shown while the window is open (PreferenceController hides it).
    QAction* settingsItem = windowMenu->addAction(PreferenceController::windowTitle());
    settingsItem->setObjectName(QStringLiteral("preferenceWindowItem"));
    settingsItem->setProperty("tag", PreferenceController::WindowMenuItemTag);
    settingsItem->setVisible(false);
    settingsItem->setEnabled(false);
    connect(settingsItem, &QAction::triggered, this, [this] { showPreferencePanel(); });

    QMenu* help = bar->addMenu(tr("&Help"));
    addMenuAction(help, QStringLiteral("showKeyloftDocumentation:"), tr("Keyloft Help"), [this] {
        showKeyloftDocumentation();
    })->setShortcut(QKeySequence::HelpContents);
    addMenuAction(help, QStringLiteral("showGettingStarted:"), tr("Getting Started"), [this] { showGettingStarted(); });
    addMenuAction(help, QStringLiteral("showSidewickAgentSetup:"), tr("Sidewick…"), [this] {
        if (OLDocument* doc = document())
            doc->showSidewickAgentSetup();
    });
    addMenuAction(help, QStringLiteral("showHelpKeyboardShortcts:"), tr("Keyboard Shortcuts"),
                  [this] { showHelpKeyboardShortcts(); });
    help->addSeparator();
    addMenuAction(help, QStringLiteral("openCommunityForum:"), tr("Community Forum"), [this] { openCommunityForum(); });
    addMenuAction(help, QStringLiteral("joinMailingList:"), tr("Join Mailing List"), [this] { joinMailingList(); });
    addMenuAction(help, QStringLiteral("emailSupport:"), tr("Email Support"), [this] { emailSupport(); });
    addMenuAction(help, QStringLiteral("openPrivacyPolicyURL:"), tr("Privacy Policy"),
                  [this] { openPrivacyPolicyURL(); });
    help->addSeparator();
    addMenuAction(help, QStringLiteral("showReleaseNotesWindow:"), tr("Release Notes"),
                  [this] { showReleaseNotesWindow(); });

    // Icons of the desktop's theme where it has them.
    const QList<std::pair<const char*, const char*>> icons{{"showAboutPanel:", "help-about"},
                                                           {"checkForUpdates:", "system-software-update"},
                                                           {"showPreferencePanel:", "preferences-system"},
                                                           {"toggleApplicationLock:", "system-lock-screen"},
                                                           {"dismissLoginSheetAndQuit:", "application-exit"},
                                                           {"integrityCheck:", "security-high"},
                                                           {"showKeyloftDocumentation:", "help-contents"}};
    for (const auto& [selector, name] : icons) {
        if (QAction* action = m_menuActions.value(QString::fromLatin1(selector)))
            action->setIcon(ThemeIcons::icon(QString::fromLatin1(name)));
    }
    for (QMenu* menu : {app, database, sync, operations, windowMenu, help}) {
        menu->setToolTipsVisible(true);
        connect(menu, &QMenu::aboutToShow, this, &AppDelegate::validateMenuItems);
    }
    connect(this, &AppDelegate::lockStateChanged, bar, [this] { validateMenuItems(); });
    window->setMenuBar(bar);
    validateMenuItems();
    return bar;
}

OLAppMenuState AppDelegate::menuState() const {
    OLAppMenuState state;
    state.locked = m_isLocked;
    state.syncInProgress = m_services->isSyncInProgress();
    state.sessionBlocksDatabaseOperations = m_services->session().shouldBlockDatabaseOperations();
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    state.hasSyncKey = configuration.hasSyncKey();
    state.cloudIsSyncService = configuration.syncServiceType() == MVSyncConfiguration::KeyloftCloud;
    // A bulk paste or delete in the main window holds off every command of the menu.
    if (EditWindowController* controller = editWindowController()) {
        const MainWindowState window = controller->mainWindowState();
        state.blockingOperationInProgress = window.blocking;
        state.applyingLargeChangeset = window.applyingLargeChangeset;
    }
    return state;
}

bool AppDelegate::isValidActionDuringSync(const QString& selector) const {
    return OLAppMenuValidation::isValidActionDuringSync(selector,
                                                        m_services->session().shouldBlockDatabaseOperations());
}

void AppDelegate::validateMenuItems() {
    const OLAppMenuState state = menuState();
    OLDocument* doc = document();
    for (auto it = m_menuActions.cbegin(); it != m_menuActions.cend(); ++it) {
        // The document's sync items follow its own rules.
        const QString selector = it.key().section(u':', 0, 0) + u':';
        if (selector == QLatin1String("startSync:") || selector == QLatin1String("selectSyncOperation:") ||
            selector == QLatin1String("unlinkCloudService:")) {
            QAction* action = it.value();
            const OLSyncItemValidation item =
                doc ? doc->validateSyncItem(selector, action->property("tag").toInt()) : OLSyncItemValidation{};
            if (!item.title.isEmpty())
                action->setText(item.title);
            if (!item.toolTip.isEmpty())
                action->setToolTip(item.toolTip);
            if (selector == QLatin1String("startSync:"))
                action->setShortcut(item.hasShortcut ? QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S) : QKeySequence());
            action->setEnabled(item.enabled);
            continue;
        }
        if (it.key() == QLatin1String("presentAlertForHaltingError:") ||
            it.key() == QLatin1String("toggleKeyloftCloudAutoSync:")) {
            const MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
            const int type = EditWindowController::configuredSyncServiceType();
            const OLSyncItemValidation item =
                it.key().startsWith(u'p') ? OLSyncRules::haltingErrorItem(type, bool(configuration.haltingError()))
                                          : OLSyncRules::autoSyncToggleItem(type, configuration.isEnabled());
            QAction* action = it.value();
            action->setText(item.title);
            action->setVisible(!item.hidden);
            action->setEnabled(item.enabled && !state.locked);
            continue;
        }
        const OLMenuItemValidation result = OLAppMenuValidation::validateMenuItem(it.key(), state);
        // A window that is not built yet is not opened empty.
        const bool notBuilt = WindowsNotBuiltYet.contains(it.key());
        if (notBuilt)
            it.value()->setToolTip(tr("This window comes in a later version of Keyloft."));
        it.value()->setEnabled(result.enabled && !notBuilt);
        if (result.hidden)
            it.value()->setVisible(!*result.hidden);
    }
}

void AppDelegate::showMainWindow() {
    OLDocument* doc = document();
    if (!doc) {
        launchDefaultDocument(true);
        return;
    }
    for (OLDocument* each : m_docController->documents()) {
        if (!each->editWindowController())
            each->makeWindowControllers();
        each->showWindows();
        if (QWidget* window = each->editWindowController()->window(); !window->isVisible())
            each->showWindows();
    }
}

void AppDelegate::editEntryWithGUID(const QString& guid) {
    if (guid.isEmpty())
        return;
    if (!document())
        launchDefaultDocument(true);
    OLDocument* doc = document();
    if (!doc)
        return;
    if (OLHotKeyPanelController* panel = doc->hotKeyPanelController())
        panel->close();
    showMainWindow();
    if (QWidget* window = editWindow()) {
        window->raise();
        window->activateWindow();
    }
    if (isLocked()) {
        doc->setEditEntryAfterLogin(guid);
        if (OLLoginViewController* login = doc->loginViewController())
            login->focusOnLoginViewPasswordField();
        return;
    }
    doc->editEntryWithGUID(guid);
}

void AppDelegate::dismissLoginSheetAndQuit() {
    // The lock sequence of the quit records the look at the entry on show.
    handleQuitEvent();
}

void AppDelegate::showKeyloftDocumentation() {
    m_services->openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLDocumentationURLKey")));
}

void AppDelegate::showGettingStarted() {
    m_services->openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLGettingStartedURLKey")));
}

void AppDelegate::joinMailingList() {
    m_services->openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLNewsletterURLKey")));
}

void AppDelegate::openPrivacyPolicyURL() {
    m_services->openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLPrivacyPolicyURLKey")));
}

void AppDelegate::showHelpKeyboardShortcts() {
    m_services->openUrl(QUrl(KeyboardShortcutsAddress));
}

void AppDelegate::openCommunityForum() {
    m_services->openUrl(QUrl(CommunityForumAddress));
}

void AppDelegate::emailSupport() {
    emailSupportWithSubject(QStringLiteral("Keyloft for macOS Support"));
}

void AppDelegate::emailSupportWithSubject(const QString& subject) {
    const QUrl support = MVBundledURLHandler::sharedHandler().URLforKey(SupportAddressKey);
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(support.path());
    QUrlQuery query;
    const QString body = QStringLiteral("\n\nKeyloft for macOS %1 (%2) schema %3")
                             .arg(QCoreApplication::applicationVersion(), QCoreApplication::applicationVersion())
                             .arg(SchemaVersion);
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
    mail.setQuery(query);
    m_services->openUrl(mail);
}

void AppDelegate::addNewDevice() {
    if (OLDocument* doc = document())
        showCentredOn(doc->onBoardWindowController(), editWindow(), tr("Add a Device"));
}

void AppDelegate::backupSyncKey() {
    QPointer<AppDelegate> self(this);
    OLAuthorizationChallenge::authorizationChallengeFromWindow(editWindow(), [self](const MVAuthorizationResult& r) {
        if (self && r.status() == MVAuthorizationResult::Success)
            self->presentBackupSyncKeyWindow();
    });
}

void AppDelegate::backupSyncKeyWithAuthentication(bool authenticate) {
    if (authenticate)
        backupSyncKey();
    else
        presentBackupSyncKeyWindow();
}

void AppDelegate::presentBackupSyncKeyWindow() {
    if (OLDocument* doc = document())
        showCentredOn(doc->backupSyncKeyWC(), editWindow(), tr("Backup Sync Key"));
}

void AppDelegate::showSyncInfo() {
    QPointer<AppDelegate> self(this);
    MVSessionWaiter::waitWithWindow(editWindow(), tr("Show Sync Info"), [self] {
        if (self && self->document())
            showCentredOn(self->document()->syncInfoWC(), self->editWindow());
    });
}

void AppDelegate::showSyncDebugLog() {
    if (OLDocument* doc = document())
        showCentredOn(doc->syncDebugLogWC(), editWindow());
}

void AppDelegate::setupSyncKey() {
    setupSyncKeyAndSync(false);
}

void AppDelegate::setupSyncKeyAndSync(bool syncAfter) {
    OLDocument* doc = document();
    if (!doc)
        return;
    OLOnBoardThisDeviceWindowController* controller = doc->onBoardThisDeviceWC();
    controller->setShouldSyncAfter(syncAfter);
    controller->setDelegate(this);
    showCentredOn(controller, editWindow(), tr("Setup Sync Key"));
}

void AppDelegate::showPreferencesTab(const QString& identifier) {
    showPreferencePanel();
    if (PreferenceController* controller = preferenceController())
        controller->showTabWithIdentifier(identifier);
}

void AppDelegate::showPreferencePanel() {
    PreferenceController* controller = preferenceController();
    if (!controller)
        return;
    const bool first = !controller->isWindowLoaded();
    showCentredOn(controller, editWindow());
    if (first) {
        // Commands the Settings window does not handle go to the main window: its menu
        // shortcuts work while Settings is the active window too.
        if (auto* main = qobject_cast<QMainWindow*>(editWindow()); main && main->menuBar())
            controller->forwardShortcutsOf(main->menuBar());
    }
    PreferenceController::setWindowMenuItemVisible(true);
}

void AppDelegate::showReleaseNotesWindow() {
    if (OLDocument* doc = document())
        showCentredOn(doc->releaseNotesWindowController(), editWindow(), OLReleaseNotesWindowController::windowTitle());
}

bool AppDelegate::isWindowBuilt(const QString& selector) {
    return !WindowsNotBuiltYet.contains(selector);
}

void AppDelegate::promptForKeyloftCloudUpgrade() {
    auto* sheet = new OLUpgradePitchViewController(editWindow());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this](int code) {
        UserDefaults& defaults = UserDefaults::standard();
        defaults.setBool(OLKeyloftCloudUpgradePromptKey, true);
        switch (code) {
        case OLUpgradePitchViewController::CreateAccount:
        case OLUpgradePitchViewController::SignIn:
            beginKeyloftCloudUpgrade(code == OLUpgradePitchViewController::SignIn);
            break;
        case OLUpgradePitchViewController::RemindMeLater:
            defaults.setValue(OLKeyloftCloudUpgradeRemindMeLaterDateKey,
                              m_services->clock().currentDateTime().addDays(7));
            break;
        default:
            break;
        }
    });
    sheet->open();
}

void AppDelegate::beginKeyloftCloudUpgrade(bool signIn) {
    if (signIn)
        showKeyloftCloudSignInWindow();
    else
        showKeyloftCloudCreateAccount();
}
