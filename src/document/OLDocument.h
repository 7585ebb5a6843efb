#pragma once

#include "document/OLDocumentLists.h"
#include "document/OLDocumentLockSequence.h"
#include "document/OLDocumentPackage.h"
#include "document/OLDocumentSettings.h"
#include "document/OLDocumentSyncAccounts.h"
#include "document/OLDocumentSyncCoordinator.h"
#include "document/OLDocumentUnlockScreens.h"
#include "document/OLDocumentWindowRegistry.h"
#include "document/OLMaintenanceSheets.h"
#include "document/OLPostLoginStartup.h"
#include "platform/foundation/Error.h"
#include "quickaccess/MVPasswordGeneratorPanelDelegate.h"
#include "sync/OLSyncRules.h"
#include "util/WindowController.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class BackupSheetController;
class DMCategory;
class DMMode;
class DMType;
class EditWindowController;
class EditWindowDocumentLink;
class EditWindowSelectionTarget;
class GetInfoWindowController;
class OLDatabaseRecovery;
class MVDMIntegrityChecker;
class OLCompactDatabaseWindowController;
class OLIntegrityCheckWindow;
class OLPasswordResetController;
class OLEntrySelectionTarget;
class OLLoginViewController;
class OLSetupViewController;
class OLSheetController;
class MVOGettingStartedWindowController;
class MVPasswordGeneratorPanelController;
class MVSession;
class MVSyncController;
class MVSyncSheetController;
struct OLSyncItemValidation;
class OLBackupSyncKeyWindowController;
class OLHotKeyPanelController;
class OLOnBoardAnotherDeviceWindowController;
class OLOnBoardThisDeviceWindowController;
class OLRearviewWindowController;
class OLReleaseNotesWindowController;
class OLSyncDebugLogWindowController;
class OLSyncInfoWindowController;
class PreferenceController;
class URLOpener;

// The one database document: the package in the database folder, the connection to its encrypted
// database (through the shared manager), the main window controller and the auxiliary windows.
class OLDocument : public QObject, public WindowControllerOwner, public MVPasswordGeneratorPanelDelegate {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    static constexpr int KdfIterations = 256000;

    explicit OLDocument(QObject* parent = nullptr);
    ~OLDocument() override;

    QString name() const { return m_name; }
    void setName(const QString& name);

    QUrl fileURL() const { return m_fileURL; }
    void setFileURL(const QUrl& url) { m_fileURL = url; }
    QString fileType() const { return m_fileType; }
    void setFileType(const QString& type) { m_fileType = type; }

    SealbaseManager* sealbaseManager() const { return m_sealbaseManager; }
    MVSyncController* syncController() const { return m_syncController; }
    qint64 syncOperation() const { return m_sync->syncOperation(); }
    void setSyncOperation(qint64 operation) { m_sync->setSyncOperation(operation); }
    QString currentSyncType() const { return m_settings->currentSyncType(); }
    bool currentSyncFlag() const { return m_settings->currentSyncFlag(); }
    bool hasSetupWindow() const { return m_hasSetupWindow; }
    void setHasSetupWindow(bool on) { m_hasSetupWindow = on; }
    bool canEdit() const { return true; }

    // The framework's undo support; start-up switches it off.
    bool hasUndoManager() const { return m_hasUndoManager; }
    void setHasUndoManager(bool on) { m_hasUndoManager = on; }
    // The data is written by the database itself: the document never counts itself changed.
    void updateChangeCount(int change) { (void)change; }

    // The package.
    bool readFromURL(const QUrl& url, const QString& type, Error* error = nullptr);
    // Writes the package at `url` (Properties, and the database file when it exists elsewhere).
    bool saveToURL(const QUrl& url, const QString& type, Error* error = nullptr);
    // The package path followed by "orlith.db".
    QString databaseFilePath() const { return OLDocumentPackage::databaseFilePath(m_fileURL); }
    QString orlithContainerDirectory() const; // the database folder; callable from any thread
    QString directoryURLForTemporaryDocuments() const { return orlithContainerDirectory(); }

    // Manual sync (OLDocumentSyncCoordinator, the sync controller's delegate): the commands of
    // the Sync menu, the toolbar and the sync pane, and the controller's start and end reports.
    OLDocumentSyncCoordinator* syncCoordinator() const { return m_sync.get(); }
    void startSync() { m_sync->startSync(); }
    void selectSyncOperation(int tag) { m_sync->selectSyncOperation(tag); }
    void startOverwrite() { m_sync->startOverwrite(); }
    void startRestore() { m_sync->startRestore(); }
    void startMerge() { m_sync->startMerge(); }
    void cancelSync() { m_sync->cancelSync(); }
    // Signs out of the chosen service (Google Drive, Dropbox, Keyloft Cloud) and forgets its
    // account; nothing for the local folder, Desktop WiFi or none (OLDocumentSyncAccounts).
    void unlinkCloudService() { m_accounts->unlinkCloudService(); }
    // The service's part: `completion` gets the name of the preferences rows to delete (empty:
    // none); it is not called when nothing was unlinked.
    void unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion);
    // The cloud client's authorisation changed: unlinks when it was lost, else reloads the
    // cloud account while unlocked.
    void backgroundSyncAuthStatusChanged() { m_accounts->backgroundSyncAuthStatusChanged(); }
    MVSyncSheetController* syncSheetController() { return m_sync->syncSheetController(); }
    // The state the sync items are validated against, and the rules' answer for one item
    // ("startSync:", "selectSyncOperation:" with its tag, "unlinkCloudService:").
    OLSyncItemValidation validateSyncItem(const QString& action, int tag = 0) const {
        return m_sync->validateSyncItem(action, tag);
    }
    QString driveAccountName() const { return m_accounts->driveAccountName(); }
    QString dropboxAccountName() const { return m_accounts->dropboxAccountName(); }
    QString keyloftCloudAccountName() const { return m_accounts->keyloftCloudAccountName(); }
    void syncControllerDidStartOperation(MVSyncController* controller, int operation, std::function<void()> completion);
    void syncControllerDidCompleteOperation(MVSyncController* controller, int operation, const Error& error) {
        m_sync->syncControllerDidCompleteOperation(controller, operation, error);
    }

    // Window controllers.
    void makeWindowControllers();
    void showWindows() { m_windows->showWindows(); }
    QList<WindowController*> windowControllers() const { return m_windows->windowControllers(); }
    void addWindowController(WindowController* controller) { m_windows->addWindowController(controller); }
    void removeWindowController(WindowController* controller) { m_windows->removeWindowController(controller); }
    EditWindowController* editWindowController() const { return m_editWindowController.get(); }
    void windowControllerDidLoadNib(WindowController* controller) override;

    // Made on first use and kept until closed.
    MVPasswordGeneratorPanelController* passwordGeneratorController() {
        return m_windows->passwordGeneratorController();
    }
    // The Generator command: the panel, in choose mode when a chosen password has somewhere
    // to go (an entry being edited, the password-change sheet).
    void generatePassword() { m_windows->generatePassword(); }
    OLRearviewWindowController* rearviewWindowController() { return m_windows->rearviewWindowController(); }
    MVOGettingStartedWindowController* gettingStartedWindowController() {
        return m_windows->gettingStartedWindowController();
    }
    // The helper agent's getting-started window, centred on the main window.
    void showSidewickAgentSetup() { m_windows->showSidewickAgentSetup(); }
    static inline const QString DisplayGettingStartedKey = QStringLiteral("OLDisplayGettingStartedWindowOnLaunchKey");
    // The Rearview window, its list fetched again.
    void showRearviewWindow() { m_windows->showRearviewWindow(); }
    OLReleaseNotesWindowController* releaseNotesWindowController() { return m_windows->releaseNotesWindowController(); }
    OLOnBoardThisDeviceWindowController* onBoardThisDeviceWC() { return m_windows->onBoardThisDeviceWC(); }
    OLOnBoardAnotherDeviceWindowController* onBoardWindowController() { return m_windows->onBoardWindowController(); }
    OLBackupSyncKeyWindowController* backupSyncKeyWC() { return m_windows->backupSyncKeyWC(); }
    OLSyncInfoWindowController* syncInfoWC() { return m_windows->syncInfoWC(); }
    OLSyncDebugLogWindowController* syncDebugLogWC() { return m_windows->syncDebugLogWC(); }
    PreferenceController* preferenceController() { return m_windows->preferenceController(); }
    OLHotKeyPanelController* hotKeyPanelController() const { return m_hotKeyPanelController.get(); }

    // Shows the quick-access panel above other windows, once per activation.
    void launchHotKeyPanelController() { m_windows->launchHotKeyPanelController(); }
    // Closes the auxiliary windows in the lock's fixed order.
    void closeOpenWindows() { m_windows->closeOpenWindows(); }
    // Closes and forgets the sync-key and sync windows after the sync key was deleted.
    void resetSyncKeyWindows() { m_windows->resetSyncKeyWindows(); }

    // Unlock, first-run set-up and the work after every unlock.
    // The screens and the database manager's, the unlock screen's, the quick-access panel's and
    // the set-up's delegate (OLDocumentUnlockScreens).
    OLDocumentUnlockScreens* unlockScreens() const { return m_unlockScreens.get(); }
    OLSetupViewController* setupViewController() const { return m_unlockScreens->setupViewController(); }
    OLLoginViewController* loginViewController() const { return m_unlockScreens->loginViewController(); }
    bool loggedInFromSWK() const { return m_startup->loggedInFromSWK(); }
    void setLoggedInFromSWK(bool on) { m_startup->setLoggedInFromSWK(on); }
    bool defersInstallingInitialDataOnDbCreation() const {
        return m_unlockScreens->defersInstallingInitialDataOnDbCreation();
    }
    void setDefersInstallingInitialDataOnDbCreation(bool on) {
        m_unlockScreens->setDefersInstallingInitialDataOnDbCreation(on);
    }
    QString editEntryAfterLogin() const { return m_startup->editEntryAfterLogin(); }
    void setEditEntryAfterLogin(const QString& guid) { m_startup->setEditEntryAfterLogin(guid); }
    OLEntrySelectionTarget* selectionTarget() const { return m_lists->selectionTarget(); }
    void setSelectionTarget(OLEntrySelectionTarget* target) { m_lists->setSelectionTarget(target); }

    void didOpenDatabase(SealbaseManager* manager) { m_unlockScreens->didOpenDatabase(manager); }
    void didCreateDatabase(SealbaseManager* manager) { m_unlockScreens->didCreateDatabase(manager); }
    void didEncounterDatabaseError(SealbaseManager* manager, const Error& error) {
        m_unlockScreens->didEncounterDatabaseError(manager, error);
    }
    void didEncounterRekeyError(SealbaseManager* manager) { m_unlockScreens->didEncounterRekeyError(manager); }
    void loginComplete(EditWindowController* controller) { m_unlockScreens->loginComplete(controller); }
    void setupComplete(EditWindowController* controller) { m_unlockScreens->setupComplete(controller); }
    void setupViewControllerDidFinish(OLSetupViewController* controller, const QVariantMap& configuration) {
        m_unlockScreens->setupViewControllerDidFinish(controller, configuration);
    }
    void loginFromHotKeyPanelController(OLHotKeyPanelController* panel) {
        m_unlockScreens->loginFromHotKeyPanelController(panel);
    }
    // The work after every unlock (OLPostLoginStartup); the steps of its last run, in order.
    OLPostLoginStartup* postLoginStartup() const { return m_startup.get(); }
    QStringList postLoginLog() const { return m_startup->postLoginLog(); }

    // The data lists and the selection in them (OLDocumentLists).
    OLDocumentLists* lists() const { return m_lists.get(); }
    void loadData() { m_lists->loadData(); }
    void loadTypes() { m_lists->loadTypes(); }
    void loadTypesForSortOrder(int order) { m_lists->loadTypesForSortOrder(order); }
    // Centres `window` on the main window, its height at most 7/8 of the main window's when
    // asked, and moves one edge back onto the screen when it sticks out.
    void setWindowFrameCenteredOnMainWindow(QWidget* window, bool constrainHeightToMainWindow = false) {
        m_windows->setWindowFrameCenteredOnMainWindow(window, constrainHeightToMainWindow);
    }
    static QRect centredFrame(const QRect& main, const QSize& window, bool constrainHeightToMainWindow,
                              const QRect& visibleFrame);
    // Begins the controller's sheet on the main window, or on the sheet the main window shows.
    void showSheetController(OLSheetController* controller) { m_windows->showSheetController(controller); }
    void endSheetController(OLSheetController* controller) { m_windows->endSheetController(controller); }
    // Follows setting changes: the sync type and flag, and while unlocked the labels and
    // Journal orders, which apply at once (OLDocumentSettings).
    OLDocumentSettings* settings() const { return m_settings.get(); }
    void observeSettings() { m_settings->observeSettings(); }
    void settingsChanged(const QString& key) { m_settings->settingsChanged(key); }
    QList<QSharedPointer<DMMode>> modes() const { return m_lists->modes(); }
    QList<QSharedPointer<DMCategory>> categories() const { return m_lists->categories(); }
    QList<QSharedPointer<DMType>> types() const { return m_lists->types(); }
    int typesSortOrder() const { return m_lists->typesSortOrder(); }

    QString lastEntryGUID() const { return m_lists->lastEntryGUID(); }
    void selectEntryWithGUID(const QString& guid) { m_lists->selectEntry(guid, false); }
    void editEntryWithGUID(const QString& guid) { m_lists->selectEntry(guid, true); }
    // After an unlock (OLPostLoginStartup).
    void checkForOldSyncSettings() { m_startup->checkForOldSyncSettings(); }
    // A member of the package changed on disk.
    void presentedSubitemDidChange(const QString& path) { m_startup->presentedSubitemDidChange(path); }

    void prepareSyncConfiguration() { m_settings->prepareSyncConfiguration(); }
    void initializeSyncServices() { m_accounts->initializeSyncServices(); }
    // The sync accounts (OLDocumentSyncAccounts): Google Drive and Dropbox, their sign-in,
    // account names (cached there and in the preferences rows OLGoogleDriveAccountNameKey /
    // OLDropboxAccountNameKey), the sign-in before a run, and the sign-out that the unlink
    // command calls; the Keyloft Cloud account.
    OLDocumentSyncAccounts* syncAccounts() const { return m_accounts.get(); }
    // The window list (the sync pane hears of an unlink through it).
    OLDocumentWindowRegistry* windowRegistry() const { return m_windows.get(); }
    void initializeFileSyncServices() { m_accounts->initializeFileSyncServices(); }
    void initializeDriveService() { m_accounts->initializeDriveService(); }
    void setDriveAccountName(const QString& name) { m_accounts->setDriveAccountName(name); }
    void setDropboxAccountName(const QString& name) { m_accounts->setDropboxAccountName(name); }
    // Once per installation: signs out of an older Google Drive authorisation.
    void disconnectDriveScopeIfNeeded() { m_accounts->disconnectDriveScopeIfNeeded(); }
    // Where the sign-in pages open: the desktop's browser unless a test set another (not owned).
    static void setSignInURLOpener(URLOpener* opener);
    void initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion);
    // The Keyloft Cloud account of the document.
    void initializeKeyloftCloudService() { initializeKeyloftCloudServiceWithCompletion({}); }
    // Follows the session client's authorisation (MVSessionClientAuthorizedNotification and
    // MVSessionClientDeauthorizedNotification).
    void observeCloudAuthorization() { m_accounts->observeCloudAuthorization(); }
    void backgroundSyncAuthStatusChanged(const QString& notificationName) {
        m_accounts->backgroundSyncAuthStatusChanged(notificationName);
    }
    void startEndSessionPolling() { m_startup->startEndSessionPolling(); }
    void stopEndSessionPolling() { m_startup->stopEndSessionPolling(); }

    // The document's part of the lock sequence (OLDocumentLockSequence, made on first use):
    // `completion` runs once, on a worker thread, after the database was closed.
    using LockCompletion = std::function<void()>;
    OLDocumentLockSequence* lock() const;
    void lockInterface() { lockInterfaceWithCompletion(nullptr); }
    void lockInterfaceWithCompletion(LockCompletion completion) {
        lock()->lockInterfaceWithCompletion(std::move(completion));
    }
    // The main window was closed: lock, then close the document. The application's lock
    // sequence runs through `lockSequence` when set, else only the document's part.
    void lockAndClose() { lock()->lockAndClose(); }
    void setLockSequence(std::function<void(LockCompletion)> sequence);
    // The session the lock ends and detaches; the shared one unless set.
    MVSession* lockSession() const { return lock()->lockSession(); }
    void setLockSession(MVSession* session) { lock()->setLockSession(session); }
    qint64 endSessionWaitMs() const { return lock()->endSessionWaitMs(); }
    void setEndSessionWaitMs(qint64 ms) { lock()->setEndSessionWaitMs(ms); }
    qint64 lockGuardMs() const { return lock()->lockGuardMs(); }
    void setLockGuardMs(qint64 ms) { lock()->setLockGuardMs(ms); }

    // Maintenance: the sheets over the main window that back up, compact, check and describe
    // the database and change its master password (OLMaintenanceSheets, made on first use).
    OLMaintenanceSheets* maintenanceSheets();
    QWidget* windowForSheet() const;
    void showBackups() { maintenanceSheets()->showBackups(); }
    void changePassword() { maintenanceSheets()->changePassword(); }
    void compactDatabase() { maintenanceSheets()->compactDatabase(); }
    void integrityCheck() { maintenanceSheets()->integrityCheck(); }
    void dismissIntegrityCheck() { maintenanceSheets()->dismissIntegrityCheck(); }
    void showIntegrityCheckHelp() { maintenanceSheets()->showIntegrityCheckHelp(); }
    void getInfo() { maintenanceSheets()->getInfo(); }
    void dismissGetInfo() { maintenanceSheets()->dismissGetInfo(); }
    OLPasswordResetController* passwordResetController() { return maintenanceSheets()->passwordResetController(); }
    BackupSheetController* backupSheetController() { return maintenanceSheets()->backupSheetController(); }
    OLCompactDatabaseWindowController* compactDatabaseWindowController() {
        return maintenanceSheets()->compactDatabaseWindowController();
    }
    OLIntegrityCheckWindow* integrityCheckWindow() { return maintenanceSheets()->integrityCheckWindow(); }
    MVDMIntegrityChecker* integrityChecker() const {
        return m_maintenanceSheets ? m_maintenanceSheets->integrityChecker() : nullptr;
    }
    GetInfoWindowController* getInfoWindowController() { return maintenanceSheets()->getInfoWindowController(); }
    // The unlock screen's hidden rebuild of a damaged database.
    OLDatabaseRecovery* databaseRecovery() const { return m_unlockScreens->databaseRecovery(); }

    void passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password) override {
        maintenanceSheets()->passwordGeneratorPanelDidChoose(panel, password);
    }

protected:
    // The main window's close (Close event): lockAndClose.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void nameChanged();
    // A cloud account name became known (the preference window's sync pane shows it).
    void cloudAccountLinked(const QString& name);
    // lockAndClose has closed the document (main thread).
    void closedAfterLock();

private:
    // The lock lets go of the data the document holds.
    friend class OLDocumentLockSequence;
    void drainData();
    // The end-session poller and the Generator command ask the maintenance sheets whether they
    // are busy or show the password-change sheet, without making them.
    friend class OLPostLoginStartup;
    friend class OLDocumentWindowRegistry;
    // Makes and wires the main window and what links it to the document.
    friend class OLDocumentMainWindow;

    QString m_name;
    QUrl m_fileURL;
    QString m_fileType;
    SealbaseManager* m_sealbaseManager = nullptr;
    MVSyncController* m_syncController = nullptr;
    // The settings followed, and the sync configuration they make.
    std::unique_ptr<OLDocumentSettings> m_settings;
    bool m_hasSetupWindow = false;
    bool m_hasUndoManager = true;
    std::unique_ptr<OLDocumentSyncAccounts> m_accounts;
    // Runs and their sheet; where the sheet was, so that it still goes after the main window.
    std::unique_ptr<OLDocumentSyncCoordinator> m_sync;

    // What the main window's import and export commands ask of the document; outlives the window.
    std::unique_ptr<EditWindowDocumentLink> m_editWindowLink;
    std::unique_ptr<EditWindowController> m_editWindowController;
    // The selection target of the main window's lists, installed with the window.
    std::unique_ptr<EditWindowSelectionTarget> m_editWindowSelection;
    std::unique_ptr<OLHotKeyPanelController> m_hotKeyPanelController;
    // The window list and the auxiliary windows (OLDocumentWindowRegistry.cpp).
    std::unique_ptr<OLDocumentWindowRegistry> m_windows;

    // The unlock and set-up screens and the hidden rebuild of a damaged database.
    std::unique_ptr<OLDocumentUnlockScreens> m_unlockScreens;
    // The work after every unlock, and the end-session poller.
    std::unique_ptr<OLPostLoginStartup> m_startup;
    // The data lists and the selection.
    std::unique_ptr<OLDocumentLists> m_lists;

    // Locking.
    mutable std::unique_ptr<OLDocumentLockSequence> m_lock;

    // Maintenance; last, so that their sheets go while the main window still exists.
    std::unique_ptr<OLMaintenanceSheets> m_maintenanceSheets;
};
