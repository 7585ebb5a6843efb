/*
 * Carries out the commands that open windows, web addresses and mail for the application. Window
 * commands take a controller from the current document or the delegate and hand it to
 * showCentredOn, which places it over the main window before showing it. Addresses go out through
 * m_services. Commands that wait for an authorization or a session do their work in a callback,
 * which checks a QPointer first because the delegate may be gone when the answer comes.
 */
#include "app/AppDelegate.h"

#include "app/OLAppMenuValidation.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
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
#include "preferences/PreferenceController.h"
#include "util/WindowPlacement.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QUrlQuery>

namespace {
const QString KeyboardShortcutsAddress = QStringLiteral("https://keyloft.example.org/help/keyboard-shortcuts/");
const QString CommunityForumAddress = QStringLiteral("https://keyloft.example.org/community/");
const QString SupportAddressKey = QStringLiteral("OLSupportEmailURLKey");
constexpr int SchemaVersion = 31;

// Centres an auxiliary window on the main window and shows it.
void showCentredOn(WindowController* controller, QWidget* mainWindow, const QString& title = QString()) {
    QWidget* window = controller->window();
    // An empty title leaves the window with the title it already has.
    if (!title.isEmpty())
        window->setWindowTitle(title);
    // Placing comes before showing, so the window does not appear somewhere else first and then
    // jump.
    WindowPlacement::centreOnMainWindow(window, mainWindow);
    controller->showWindow();
}
} // namespace

OLAppMenuState AppDelegate::menuState() const {
    return m_menus->menuState();
}

void AppDelegate::showMainWindow() {
    OLDocument* doc = document();
    // Launching the default document with display on shows its window, so the loop below is needed
    // only for documents already open.
    if (!doc) {
        launchDefaultDocument(true);
        return;
    }
    for (OLDocument* each : m_docController->documents()) {
        // The controller is dereferenced a few lines down, so it has to exist before the windows
        // are shown.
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
    // The launch above can end without a document, so the pointer is fetched afresh and tested
    // instead of assumed.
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
    // A locked document cannot show the entry yet. The GUID is left with the document for use
    // after login, the password field gets the focus, and the method stops before the direct edit
    // below.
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
    // For a mailto address the path is the bare recipient. Only that part is taken over, because
    // the subject and body are built anew below.
    const QUrl support = MVBundledURLHandler::sharedHandler().URLforKey(SupportAddressKey);
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(support.path());
    QUrlQuery query;
    // The two-argument arg fills %1 and %2 together, and the next call fills %3, the lowest
    // placeholder left. With application version V the line reads "Keyloft for macOS V (V) schema
    // 31", after two line breaks that leave room for the user's own text.
    const QString body = QStringLiteral("\n\nKeyloft for macOS %1 (%2) schema %3")
                             .arg(QCoreApplication::applicationVersion(), QCoreApplication::applicationVersion())
                             .arg(SchemaVersion);
    // The values are percent-encoded before they enter the query, so an ampersand or percent sign
    // in a subject stays text and cannot split the query. The two line breaks that start the body
    // become %0A%0A.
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
    // Only a Success status opens the window. With another result, or once the delegate is gone,
    // nothing is shown.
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
        // The document is looked up here and not before the wait, because it may have changed or
        // closed in the meantime.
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
    // The flag and the delegate are set before the window appears, so the user cannot finish the
    // setup while either is missing.
    controller->setShouldSyncAfter(syncAfter);
    controller->setDelegate(this);
    showCentredOn(controller, editWindow(), tr("Setup Sync Key"));
}

void AppDelegate::showPreferencesTab(const QString& identifier) {
    // The panel is shown first so that the tab is chosen in a window that already exists.
    showPreferencePanel();
    if (PreferenceController* controller = preferenceController())
        controller->showTabWithIdentifier(identifier);
}

void AppDelegate::showPreferencePanel() {
    PreferenceController* controller = preferenceController();
    if (!controller)
        return;
    // Read before showCentredOn, which asks the controller for its window. Afterwards the window
    // counts as loaded, and the shortcuts would not be forwarded. Testing for the first showing
    // also keeps them from being forwarded again each time the panel opens.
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

void AppDelegate::promptForKeyloftCloudUpgrade() {
    auto* sheet = new OLUpgradePitchViewController(editWindow());
    // Nobody keeps the pointer after this method, so the sheet deletes itself when it closes. The
    // call to open() returns at once, and the user's choice arrives later in the finished handler.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, this, [this](int code) {
        UserDefaults& defaults = UserDefaults::standard();
        // Set before the choice is examined, so the prompt is marked as answered whatever button
        // ended it, including a plain close that falls to the default case.
        defaults.setBool(OLKeyloftCloudUpgradePromptKey, true);
        switch (code) {
        case OLUpgradePitchViewController::CreateAccount:
        case OLUpgradePitchViewController::SignIn:
            // Both cases share this call, and the comparison tells them apart: SignIn passes true,
            // CreateAccount passes false.
            beginKeyloftCloudUpgrade(code == OLUpgradePitchViewController::SignIn);
            break;
        case OLUpgradePitchViewController::RemindMeLater:
            // The date comes from the clock of the services, not straight from the system. A
            // choice made on the 3rd at noon stores the 10th at noon.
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
