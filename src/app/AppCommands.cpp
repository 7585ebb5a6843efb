// The commands of the application menu and of the notices.
#include "app/AppCommands.h"

#include "app/AppDelegate.h"
#include "document/OLAuthorizationChallenge.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "document/OLLoginViewController.h"
#include "info/OLReleaseNotesWindowController.h"
#include "info/OLUpgradePitchViewController.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/KFSignInCredentials.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/UserDefaults.h"
#include "preferences/PreferenceController.h"
#include "quickaccess/OLHotKeyPanelController.h"
#include "sync/MVSyncController.h"
#include "sync/OLSyncDebugLogWindowController.h"
#include "sync/OLSyncInfoWindowController.h"
#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountWindowController.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "synckey/OLBackupSyncKeyWindowController.h"
#include "synckey/OLOnBoardAnotherDeviceWindowController.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "util/OLAppStateKeys.h"
#include "util/WindowPlacement.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

namespace {
const QString KeyboardShortcutsAddress = QStringLiteral("https://keyloft.example.org/help/keyboard-shortcuts/");
const QString CommunityForumAddress = QStringLiteral("https://keyloft.example.org/community/");
// Unlike the two addresses above, this is a key that MVBundledURLHandler turns into an address.
const QString SupportAddressKey = QStringLiteral("OLSupportEmailURLKey");

// Centres an auxiliary window on the main window and shows it.
void showCentredOn(WindowController* controller, QWidget* mainWindow, const QString& title = QString()) {
    QWidget* window = controller->window();
    if (!title.isEmpty())
        window->setWindowTitle(title);
    // Moved while still hidden on a first showing, so the window does not appear elsewhere and
    // then jump. An empty title leaves the window's own one alone.
    WindowPlacement::centreOnMainWindow(window, mainWindow);
    controller->showWindow();
}

void postStatistics(int action) {
    MVStatisticsMessenger::sharedMessenger().postAction(action, 3);
}

// A new account window; the earlier one, if any, goes.
KFAccountWindowController* replaceWindow(std::unique_ptr<KFAccountWindowController>& controller) {
    // The old controller is closed, released from the pointer and deleted later, in the event
    // loop, so code of that window still on the call stack can finish. The pointer returned stays
    // owned by the unique_ptr passed in.
    if (controller) {
        controller->close();
        controller.release()->deleteLater();
    }
    controller = std::make_unique<KFAccountWindowController>();
    return controller.get();
}

// Sized to the pane it opens on, centred on the main window, shown.
void present(KFAccountWindowController* controller, QWidget* mainWindow) {
    QWidget* window = controller->window();
    // The size has to be settled first, because the position is worked out from it: a main window
    // centred at (800, 500) puts a 400 by 300 window at (600, 350). With no visible main window
    // the placement is left to the system.
    window->adjustSize();
    if (mainWindow && mainWindow->isVisible()) {
        const QRect frame = mainWindow->frameGeometry();
        window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    controller->showWindow();
}
} // namespace

// Keeps only a reference, so the delegate must outlive this object.
AppCommands::AppCommands(AppDelegate& app) : m_app(app) {}

AppCommands::~AppCommands() = default;

void AppCommands::showMainWindow() {
    OLDocument* doc = m_app.document();
    // Without a document the launch is left to do the rest, and the loop below is not reached.
    if (!doc) {
        m_app.launchDefaultDocument(true);
        return;
    }
    for (OLDocument* each : m_app.docController()->documents()) {
        // The controllers are made first because the visibility check below uses
        // editWindowController() without testing it. The second showWindows covers a window that
        // is still hidden after the first call.
        if (!each->editWindowController())
            each->makeWindowControllers();
        each->showWindows();
        if (QWidget* window = each->editWindowController()->window(); !window->isVisible())
            each->showWindows();
    }
}

void AppCommands::editEntryWithGUID(const QString& guid) {
    if (guid.isEmpty())
        return;
    if (!m_app.document())
        m_app.launchDefaultDocument(true);
    // Read again, since the launch above may have failed to produce a document.
    OLDocument* doc = m_app.document();
    if (!doc)
        return;
    if (OLHotKeyPanelController* panel = doc->hotKeyPanelController())
        panel->close();
    showMainWindow();
    if (QWidget* window = m_app.editWindow()) {
        window->raise();
        window->activateWindow();
    }
    // While locked, the guid is left with the document for after the login and the focus goes to
    // the password field. The main window is already in front by then, so the user sees where to
    // type.
    if (m_app.isLocked()) {
        doc->setEditEntryAfterLogin(guid);
        if (OLLoginViewController* login = doc->loginViewController())
            login->focusOnLoginViewPasswordField();
        return;
    }
    doc->editEntryWithGUID(guid);
}

void AppCommands::showKeyloftDocumentation() {
    m_app.services().openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLDocumentationURLKey")));
}

void AppCommands::showGettingStarted() {
    m_app.services().openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLGettingStartedURLKey")));
}

void AppCommands::joinMailingList() {
    m_app.services().openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLNewsletterURLKey")));
}

void AppCommands::openPrivacyPolicyURL() {
    m_app.services().openUrl(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLPrivacyPolicyURLKey")));
}

void AppCommands::showHelpKeyboardShortcts() {
    m_app.services().openUrl(QUrl(KeyboardShortcutsAddress));
}

void AppCommands::openCommunityForum() {
    m_app.services().openUrl(QUrl(CommunityForumAddress));
}

void AppCommands::emailSupport() {
    emailSupportWithSubject(QStringLiteral("Keyloft for macOS Support"));
}

// Only the path of the support address is used, so it has to be in mailto form, where the path is
// the mailbox. Any query it carries is dropped in favour of the subject and body built here.
void AppCommands::emailSupportWithSubject(const QString& subject) {
    const QUrl support = MVBundledURLHandler::sharedHandler().URLforKey(SupportAddressKey);
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(support.path());
    QUrlQuery query;
    const QString body = QStringLiteral("\n\nKeyloft for macOS %1 (%2) schema %3")
                             .arg(QCoreApplication::applicationVersion(), QCoreApplication::applicationVersion())
                             .arg(OrlithSchemaManager::CurrentSchemaVersion);
    // Encoded by hand, because addQueryItem takes its text as already encoded and a bare & would
    // begin a new item: "Sync & keys" goes in as "Sync%20%26%20keys". The line breaks at the start
    // of the body become %0A the same way.
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
    mail.setQuery(query);
    m_app.services().openUrl(mail);
}

void AppCommands::addNewDevice() {
    if (OLDocument* doc = m_app.document())
        showCentredOn(doc->onBoardWindowController(), m_app.editWindow(), tr("Add a Device"));
}

void AppCommands::backupSyncKey() {
    // The answer may come after the delegate is gone. The guarded pointer is tested first, and
    // only then is the raw pointer to this object used.
    QPointer<AppDelegate> self(&m_app);
    AppCommands* commands = this; // goes with the delegate
    OLAuthorizationChallenge::authorizationChallengeFromWindow(
        m_app.editWindow(), [self, commands](const MVAuthorizationResult& r) {
            if (self && r.status() == MVAuthorizationResult::Success)
                commands->presentBackupSyncKeyWindow();
        });
}

// With false the window opens with no challenge at all, so the decision to skip it rests with the
// caller.
void AppCommands::backupSyncKeyWithAuthentication(bool authenticate) {
    if (authenticate)
        backupSyncKey();
    else
        presentBackupSyncKeyWindow();
}

void AppCommands::presentBackupSyncKeyWindow() {
    if (OLDocument* doc = m_app.document())
        showCentredOn(doc->backupSyncKeyWC(), m_app.editWindow(), tr("Backup Sync Key"));
}

void AppCommands::showSyncInfo() {
    QPointer<AppDelegate> self(&m_app);
    // The work runs once the waiter lets it, so the delegate and its document are looked up again
    // inside instead of being captured now; either may have gone in the meantime.
    MVSessionWaiter::waitWithWindow(m_app.editWindow(), tr("Show Sync Info"), [self] {
        if (self && self->document())
            showCentredOn(self->document()->syncInfoWC(), self->editWindow());
    });
}

void AppCommands::showSyncDebugLog() {
    if (OLDocument* doc = m_app.document())
        showCentredOn(doc->syncDebugLogWC(), m_app.editWindow());
}

void AppCommands::setupSyncKeyAndSync(bool syncAfter) {
    OLDocument* doc = m_app.document();
    if (!doc)
        return;
    OLOnBoardThisDeviceWindowController* controller = doc->onBoardThisDeviceWC();
    // Both settings are made before the window shows, so they are in place for whatever the user
    // does first.
    controller->setShouldSyncAfter(syncAfter);
    controller->setDelegate(&m_app);
    showCentredOn(controller, m_app.editWindow(), tr("Setup Sync Key"));
}

void AppCommands::showPreferencesTab(const QString& identifier) {
    // Opened first, so the tab is chosen in a window that is already loaded. The controller is
    // tested again because the call above returns silently without one.
    showPreferencePanel();
    if (PreferenceController* controller = m_app.preferenceController())
        controller->showTabWithIdentifier(identifier);
}

void AppCommands::showPreferencePanel() {
    PreferenceController* controller = m_app.preferenceController();
    if (!controller)
        return;
    // Asked before showing, since showing loads the window and the answer would then always be
    // true. The shortcuts are thus forwarded once, not again at each opening.
    const bool first = !controller->isWindowLoaded();
    showCentredOn(controller, m_app.editWindow());
    if (first) {
        // Commands the Settings window does not handle go to the main window: its menu
        // shortcuts work while Settings is the active window too.
        if (auto* main = qobject_cast<QMainWindow*>(m_app.editWindow()); main && main->menuBar())
            controller->forwardShortcutsOf(main->menuBar());
    }
    PreferenceController::setWindowMenuItemVisible(true);
}

void AppCommands::showReleaseNotesWindow() {
    if (OLDocument* doc = m_app.document())
        showCentredOn(doc->releaseNotesWindowController(), m_app.editWindow(),
                      OLReleaseNotesWindowController::windowTitle());
}

void AppCommands::promptForKeyloftCloudUpgrade() {
    auto* sheet = new OLUpgradePitchViewController(m_app.editWindow());
    // The sheet deletes itself when closed, so nothing keeps a pointer to it. open() returns at
    // once and the answer arrives through finished, which is why the connection is made
    // beforehand.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    QObject::connect(sheet, &QDialog::finished, &m_app, [this](int code) {
        UserDefaults& defaults = UserDefaults::standard();
        // Set for every outcome, including a plain dismissal, which then falls to the default case
        // and does nothing more.
        defaults.setBool(OLKeyloftCloudUpgradePromptKey, true);
        switch (code) {
        case OLUpgradePitchViewController::CreateAccount:
        case OLUpgradePitchViewController::SignIn:
            beginKeyloftCloudUpgrade(code == OLUpgradePitchViewController::SignIn);
            break;
        case OLUpgradePitchViewController::RemindMeLater:
            // The time comes from the application's clock service, not straight from the system,
            // so the seven days count from whatever that clock says.
            defaults.setValue(OLKeyloftCloudUpgradeRemindMeLaterDateKey,
                              m_app.services().clock().currentDateTime().addDays(7));
            break;
        default:
            break;
        }
    });
    sheet->open();
}

void AppCommands::beginKeyloftCloudUpgrade(bool signIn) {
    if (signIn)
        showKeyloftCloudSignInWindow();
    else
        showKeyloftCloudCreateAccount();
}

void AppCommands::deleteSyncKey() {
    // Posted when the question is asked, whatever the answer; 114 follows only after the key has
    // really been deleted.
    postStatistics(113);
    QPointer<AppDelegate> self(&m_app);
    MVMacAlertController alert(tr("Are you sure you want to delete your Sync Key?"),
                               tr("A single Sync Key is required between all Keyloft instances in order to sync."),
                               MVMacAlertController::Critical);
    // The deletion passes three stages: the user's consent, the session waiter, then a fresh turn
    // of the event loop. Each later stage tests the delegate again, because it may have gone while
    // waiting.
    alert.addAction(MVAlertAction::actionWithTitle(tr("Delete Sync Key"), MVAlertAction::Destructive, [self] {
        if (!self)
            return;
        MVSessionWaiter::waitWithWindow(self->editWindow(), tr("Delete Sync Key"), [self] {
            // The zero timer lets the waiter's callback return before the deletion starts.
            QTimer::singleShot(0, self, [self] {
                if (!self)
                    return;
                Error error;
                // On failure the error is shown and everything below is skipped, so the flag, the
                // windows and the reminder still describe a key that exists. Moving any of those
                // steps above this call would break that.
                if (!MVSession::sharedSession().deleteSyncKeyChangesetRemotesAndChangesetDbWithError(&error)) {
                    self->presentAlertForError(error);
                    return;
                }
                KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(false);
                if (OLDocument* doc = self->document())
                    doc->resetSyncKeyWindows();
                OLBackupSyncKeyReminder::removeReminder();
                postStatistics(114);
                // Comes last, so the menus are checked against the state left by the deletion.
                self->validateMenuItems();
            });
        });
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Learn More"), MVAlertAction::Default, [] {
        MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("MVDeleteSyncKeyHelpURLKey"));
        postStatistics(117);
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    alert.presentAlert(m_app.editWindow());
}

void AppCommands::completedOnBoardingThisDeviceAndSyncAfter(bool syncAfter) {
    OLDocument* doc = m_app.document();
    // The order of the tests matters: doc and its manager are checked before they are used, so a
    // missing document simply counts as locked.
    const bool unlocked =
        !m_app.isLocked() && doc && doc->sealbaseManager() && doc->sealbaseManager()->isDatabaseUnlocked();
    // All three conditions must hold before anything changes; an onboarding that ends without a
    // stored key leaves the flag as it was.
    if (!unlocked || !syncAfter || !MVSessionSyncKeyHelper().syncKeyExists())
        return;
    // Set ahead of validateMenuItems, so the menu items are checked with the new state.
    KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
    m_app.validateMenuItems();
    // Over Wi-Fi the first sync is begun on the mobile device, so the user gets instructions here
    // and nothing is started.
    if (UserDefaults::standard().value(OLSyncTypePreferenceKey).toString() == QLatin1String("OLSyncTypeWiFi")) {
        m_app.services().runAlert(
            tr("Start sync using Keyloft on your mobile device"),
            tr("Keyloft has started a local sync service. To restore your data from iOS or Android, "
               "launch Keyloft on that device, tap on Sync, then tap Start to launch sync."));
        return;
    }
    // The sync pane signs in or starts the chosen service once it offers that request; the user
    // starts the first sync from the Sync menu until then.
    qCInfo(lcApp) << "Sync key set up; the first sync is started from the Sync menu";
}

void AppCommands::showKeyloftCloudSignInWindow() {
    // A new window is made even if one is open, so the pane starts without leftovers from an
    // earlier attempt.
    KFAccountWindowController* controller = replaceWindow(m_cloudAccountWindowController);
    controller->showSignInView();
    present(controller, m_app.editWindow());
}

void AppCommands::showKeyloftCloudCreateAccount() {
    KFAccountWindowController* controller = replaceWindow(m_cloudAccountWindowController);
    controller->accountTabViewController()->showCreateAccount();
    present(controller, m_app.editWindow());
}

void AppCommands::signInToKFWithCreds(const KFSignInCredentials& credentials) {
    // A visible window is reused, so the user keeps the one in view; a missing or hidden one is
    // replaced. Either way the pointer is set when the credentials are handed over below.
    if (!m_cloudAccountWindowController || !m_cloudAccountWindowController->isWindowVisible()) {
        // The sign-in pane is where the sign-in runs: the window opens on it.
        replaceWindow(m_cloudAccountWindowController)->accountTabViewController()->showSignIn();
        present(m_cloudAccountWindowController.get(), m_app.editWindow());
    }
    m_cloudAccountWindowController->signInWithCredentials(credentials);
}

void AppCommands::closeCloudAccountWindow() {
    if (!m_cloudAccountWindowController)
        return;
    m_cloudAccountWindowController->close();
    // Releasing empties the pointer at once while the window lives on until the event loop deletes
    // it. A second call then returns early, and a later sign-in opens a new window.
    m_cloudAccountWindowController.release()->deleteLater();
}
