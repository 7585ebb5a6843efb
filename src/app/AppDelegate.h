#pragma once

#include "app/AppCommands.h"
#include "app/AppLaunch.h"
#include "app/AppLockController.h"
#include "app/AppMenuBar.h"
#include "app/OLAppMenuValidation.h"
#include "app/AppRequests.h"
#include "app/AppServices.h"
#include "app/AppStatistics.h"
#include "util/ApplicationDelegate.h"
#include "synckey/OLOnBoardThisDeviceWindowDelegate.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class EditWindowController;
class KFAccountWindowController;
struct KFSignInCredentials;
class Error;
class MVStatisticsDelivery;
class OLOnBoardThisDeviceWindowController;
class OLUpdater;
class IdleClock;
class QAction;
class QMainWindow;
class QMenuBar;
struct OLAppMenuState;
class OLAppPreferencesDelegate;
class AppPostLoginPromptHost;
class OLAutolockConfiguration;
class OLDocument;
class OLDocumentController;
class PreferenceController;
class UserDefaults;
class QWidget;

// The application's delegate: registers the settings' fallbacks, prepares the database folder,
// opens or creates the single database document, recognises a launch through the helper agent's
// hot key, and holds the application-wide state (locked, auto-lock configuration, launch flags).
class AppDelegate : public QObject, public OLOnBoardThisDeviceWindowDelegate, public ApplicationDelegate {
    Q_OBJECT
public:
    enum class TerminateReply { Now, Later };

    // Settings keys the delegate itself writes or registers.
    static QString backupPathKey();     // OLBackupPathPreferenceKey
    static QString hotKeyKey();         // OLSidewickAgentHotKeyPreferenceKey
    static QVariantMap defaultHotKey(); // Ctrl+Alt+\ : {"keyCode": Qt::Key_Backslash, "modifiers": 0x1800}

    // Registers the fallbacks of the standard defaults: the defaults resource plus the backup
    // folder and the default hot key. Stored values keep winning.
    static void setupDefaults();
    static void setupDefaults(UserDefaults& defaults);

    // `services` null uses the desktop's.
    explicit AppDelegate(std::unique_ptr<AppServices> services = nullptr, QObject* parent = nullptr);
    ~AppDelegate() override;

    void applicationWillFinishLaunching() { m_launch->applicationWillFinishLaunching(); }
    void applicationDidFinishLaunching() { m_launch->applicationDidFinishLaunching(); }

    void launchDefaultDocument(bool display = true) { m_launch->launchDefaultDocument(display, nullptr); }
    void launchDefaultDocument(bool display, const std::function<void()>& completion) {
        m_launch->launchDefaultDocument(display, completion);
    }

    // The helper agent's hot key was pressed while the application runs.
    void sidewickAgentHotkeyPressed() { m_launch->sidewickAgentHotkeyPressed(); }
    // The user launched the application again while it runs.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) {
        return m_launch->applicationShouldHandleReopen(hasVisibleWindows);
    }
    TerminateReply applicationShouldTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    bool applicationShouldOpenUntitledFile() const { return false; }
    void applicationDidBecomeActive() { userIsStillActive(); }
    void handleQuitEvent();
    // Arguments of a launch: keyloft: addresses, cloud sign-in links and .synckey files.
    void handleLaunchArguments(const QStringList& arguments) { m_requests->handleLaunchArguments(arguments); }

    // Requests from outside (AppRequests).
    void handleURLEvent(const QString& url) { m_requests->handleURLEvent(url); }
    bool continueUserActivity(const QString& activityType, const QUrl& webpageURL) {
        return m_requests->continueUserActivity(activityType, webpageURL);
    }
    bool applicationOpenFile(const QString& path) { return m_requests->applicationOpenFile(path); }
    void respondToOpenFileRequest() override { m_requests->respondToOpenFileRequest(); }
    bool hasOpenFileRequest() const override { return m_requests->hasOpenFileRequest(); }
    bool useMagicLinkTokenToSignInToKFIfAvailable() override {
        return m_requests->useMagicLinkTokenToSignInToKFIfAvailable();
    }
    QString magicLinkToken() const { return m_requests->magicLinkToken(); }
    OLOnBoardThisDeviceWindowController* fileImportWindowController() const {
        return m_requests->fileImportWindowController();
    }
    void presentAlertForError(const Error& error) { m_requests->presentAlertForError(error); }

    // Usage statistics (AppStatistics).
    void enableStatisticsCollection() { m_statistics->enableStatisticsCollection(); }
    bool shouldDeliverQueuedMessages() const { return m_statistics->shouldDeliverQueuedMessages(); }
    static QString machineModel() { return AppStatistics::machineModel(); }
    MVStatisticsDelivery* statisticsDelivery() const { return m_statistics->statisticsDelivery(); }
    // Answers the network reachability question of the statistics (tests set it).
    void setNetworkReachable(std::function<bool()> reachable) {
        m_statistics->setNetworkReachable(std::move(reachable));
    }

    // The updater ("Check for Updates…").
    OLUpdater* updater() const { return m_updater.get(); }
    void checkForUpdates();
    void showAboutPanel();
    // The notice action that brings Keyloft to the front.
    static QString showKeyloftActionIdentifier();
    static QString showKeyloftActionLabel() { return tr("Open Keyloft"); }

    // The idle clock.
    void userIsStillActive() override;
    QDateTime lastActiveDate() const { return m_lastActiveDate; }

    // Prepares the database folder; false when start-up cannot go on.
    bool setupDocumentsDirectory() { return m_launch->setupDocumentsDirectory(); }
    // Consumes the helper agent's sentinel file; true when it existed and the agent runs.
    bool decideLaunchedByHelperAgent() { return m_launch->decideLaunchedByHelperAgent(); }

    OLDocumentController* docController() const { return m_docController.get(); }
    OLDocument* document() const;
    QWidget* editWindow() const;
    EditWindowController* editWindowController() const;
    PreferenceController* preferenceController() const;

    bool isLocked() const override { return m_isLocked; }
    void setLocked(bool locked);
    // The document's and main window's side (AppDelegateLogin.cpp).
    void setIsLocked(bool locked) override;
    void enableStatistics() override;
    void terminate() override;
    OLAutolockConfiguration* autolockConfiguration() const { return m_autolockConfiguration.get(); }
    bool autolockTimerIsRunning() const { return m_locking->autolockTimerIsRunning(); }
    bool applicationLaunchedAgent() const override { return m_applicationLaunchedAgent; }
    bool launchSequenceIsRemote() const { return m_launchSequenceIsRemote; }
    bool cloudServerSettingsCustomized() const { return m_cloudServerSettingsCustomized; }
    bool showCloudSignInAfterLogin() const { return m_showCloudSignInAfterLogin; }
    void setShowCloudSignInAfterLogin(bool on) override { m_showCloudSignInAfterLogin = on; }
    bool waitingForApplicationToTerminate() const { return m_waitingForApplicationToTerminate; }
    void setWaitingForApplicationToTerminate(bool on) { m_waitingForApplicationToTerminate = on; }
    bool isLockingNotificationEnabled() const { return m_locking->isLockingNotificationEnabled(); }
    void setLockingNotificationEnabled(bool on) { m_locking->setLockingNotificationEnabled(on); }
    unsigned buildVariant() const override { return m_buildVariant; }
    QString buildVariantName() const;
    bool editingAllowed() const { return true; }
    QUrl openFileRequestURL() const { return m_requests->openFileRequestURL(); }
    QList<QUrl> receivedURLs() const { return m_requests->receivedURLs(); }
    QString documentsURL() const { return m_documentsURL; }
    // The database package in the database folder.
    QString databasePackagePath() const;

    // Auto-lock: a 10-second check of the idle time while unlocked.
    void startAutolockTimer() override { m_locking->startAutolockTimer(); }
    void stopAutolockTimer() override { m_locking->stopAutolockTimer(); }
    bool isAutolockEnabled() const override { return m_locking->isAutolockEnabled(); }
    // The unlock path's calls: loads the auto-lock rows (true when enabled) and starts
    // screen-lock observation.
    bool loadAutolockConfiguration() override { return m_locking->loadAutolockConfiguration(); }
    void startObservingScreenNotifications() override;
    IdleClock& idleClock() const { return m_locking->idleClock(); }
    // Locking when the screen locks.
    void startObservingScreenSaverAndScreenLock() { m_locking->startObservingScreenSaverAndScreenLock(); }
    void stopObservingScreenSaverAndScreenLock() { m_locking->stopObservingScreenSaverAndScreenLock(); }
    bool observingScreenNotifications() const { return m_locking->observingScreenNotifications(); }

    // The lock sequence. `completion` runs after the database is closed, on a worker thread;
    // never when the application was locked already.
    void lockApplication() override;
    void lockApplicationWithCompletion(std::function<void()> completion) {
        m_locking->lockApplicationWithCompletion(std::move(completion));
    }
    void unlockApplication() { m_locking->unlockApplication(); }
    void toggleApplicationLock() { m_locking->toggleApplicationLock(); }
    // The lock of the idle check and the screen lock: also posts the lock notice when enabled.
    void lockWithNotification() { m_locking->lockWithNotification(); }
    // The unlocked side (after an unlock): settings loaded, timer and screen-lock observation
    // started as configured.
    void applicationDidUnlock() { m_locking->applicationDidUnlock(); }

    // The application menu.
    QMenuBar* installMenuBar(QMainWindow* window) { return m_menus->installMenuBar(window); }
    QAction* menuAction(const QString& selector) const { return m_menus->menuAction(selector); }
    void validateMenuItems() { m_menus->validateMenuItems(); }
    OLAppMenuState menuState() const { return m_menus->menuState(); }
    bool isValidActionDuringSync(const QString& selector) const override {
        return m_menus->isValidActionDuringSync(selector);
    }
    // Menu commands (the lock commands are above).
    void showMainWindow() override { m_commands->showMainWindow(); }
    // The quick-access panel's Edit: closes the panel, shows the main window and edits the
    // entry, or while locked edits it after the unlock and focuses the password field.
    void editEntryWithGUID(const QString& guid) override { m_commands->editEntryWithGUID(guid); }
    // The lock sequence of the quit records the look at the entry on show.
    void dismissLoginSheetAndQuit() { handleQuitEvent(); }
    void showKeyloftDocumentation() { m_commands->showKeyloftDocumentation(); }
    void showGettingStarted() { m_commands->showGettingStarted(); }
    void joinMailingList() { m_commands->joinMailingList(); }
    void openPrivacyPolicyURL() { m_commands->openPrivacyPolicyURL(); }
    void showHelpKeyboardShortcts() { m_commands->showHelpKeyboardShortcts(); }
    void openCommunityForum() { m_commands->openCommunityForum(); }
    void emailSupport() { m_commands->emailSupport(); }
    void addNewDevice() override { m_commands->addNewDevice(); }
    void backupSyncKey() { m_commands->backupSyncKey(); }
    void backupSyncKeyWithAuthentication(bool authenticate) {
        m_commands->backupSyncKeyWithAuthentication(authenticate);
    }
    void showSyncInfo() { m_commands->showSyncInfo(); }
    void showSyncDebugLog() { m_commands->showSyncDebugLog(); }
    void setupSyncKey() { setupSyncKeyAndSync(false); }
    void setupSyncKeyAndSync(bool syncAfter) override { m_commands->setupSyncKeyAndSync(syncAfter); }
    // Asks, waits for a running sync, then deletes the sync key with the remotes and the queue.
    void deleteSyncKey() { m_commands->deleteSyncKey(); }
    void completedOnBoardingThisDeviceAndSyncAfter(bool syncAfter) override {
        m_commands->completedOnBoardingThisDeviceAndSyncAfter(syncAfter);
    }
    void showPreferencePanel() { m_commands->showPreferencePanel(); }
    void showPreferencesTab(const QString& identifier) override { m_commands->showPreferencesTab(identifier); }
    void showReleaseNotesWindow() { m_commands->showReleaseNotesWindow(); }
    // The Keyloft Cloud upgrade sheet over the main window (the prompts after an unlock).
    void promptForKeyloftCloudUpgrade() { m_commands->promptForKeyloftCloudUpgrade(); }
    void beginKeyloftCloudUpgrade(bool signIn) { m_commands->beginKeyloftCloudUpgrade(signIn); }
    // The Keyloft Cloud account window; each opening makes a new one, with empty fields. The
    // lock closes it.
    void showKeyloftCloudSignInWindow() override { m_commands->showKeyloftCloudSignInWindow(); }
    void showKeyloftCloudCreateAccount() { m_commands->showKeyloftCloudCreateAccount(); }
    // Signs in from the account window, reusing it while it is visible.
    void signInToKFWithCreds(const KFSignInCredentials& credentials) { m_commands->signInToKFWithCreds(credentials); }
    KFAccountWindowController* cloudAccountWindowController() const {
        return m_commands->cloudAccountWindowController();
    }
    void closeCloudAccountWindow() { m_commands->closeCloudAccountWindow(); }
    // False for a command whose window has no content yet (its menu item is disabled).
    static bool isWindowBuilt(const QString& selector) { return AppMenuBar::isWindowBuilt(selector); }

    // The steps of start-up in the order they ran.
    QStringList launchLog() const { return m_launchLog; }
    AppServices& services() const { return *m_services; }

signals:
    // The quit began the lock sequence it waits for.
    void lockRequestedForTermination();
    // isLocked() changed (main thread).
    void lockStateChanged(bool locked);

private:
    void step(const QString& name) { m_launchLog.append(name); }
    // The updater (AppDelegateStartup.cpp).
    void startUpdater();

    // The lock controller sets the locked flag without a change signal in its sequences and
    // ends a quit waiting for them.
    friend class AppLockController;
    // Start-up records its steps and sets the launch state.
    friend class AppLaunch;
    std::unique_ptr<AppMenuBar> m_menus;
    std::unique_ptr<AppLockController> m_locking;
    std::unique_ptr<AppLaunch> m_launch; // outlives the documents it watches

    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<OLDocumentController> m_docController;
    std::unique_ptr<OLAutolockConfiguration> m_autolockConfiguration;
    std::unique_ptr<OLAppPreferencesDelegate> m_preferencesDelegate;
    std::unique_ptr<AppPostLoginPromptHost> m_promptHost;
    std::atomic<bool> m_isLocked{true};
    std::atomic<bool> m_showCloudSignInAfterLogin{false};
    std::atomic<bool> m_waitingForApplicationToTerminate{false};
    bool m_applicationLaunchedAgent = false;
    bool m_launchSequenceIsRemote = false;
    bool m_cloudServerSettingsCustomized = false;
    bool m_terminating = false;
    unsigned m_buildVariant = 1;
    QDateTime m_lastActiveDate;
    std::unique_ptr<AppRequests> m_requests; // its import window goes after the account window
    std::unique_ptr<AppCommands> m_commands; // holds the account window
    std::unique_ptr<AppStatistics> m_statistics;
    std::unique_ptr<OLUpdater> m_updater;
    QString m_documentsURL;
    QStringList m_launchLog;
};
