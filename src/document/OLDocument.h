#pragma once

#include "platform/foundation/Error.h"
#include "quickaccess/MVPasswordGeneratorPanelDelegate.h"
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
class OLMaintenanceSheets;
class OLPasswordResetController;
class OLPostLoginStartup;
class OLDocumentLockSequence;
class OLDocumentSyncAccounts;
class OLDocumentSyncCoordinator;
class OLDocumentUnlockScreens;
class OLDocumentWindowRegistry;
class OLEndSessionPoller;
class OLEntrySelectionTarget;
class OLLoginViewController;
class OLSetupViewController;
class OLSheetController;
class MVOGettingStartedWindowController;
class MVPasswordGeneratorPanelController;
class MVSession;
class MVSyncController;
class MVSyncSheetController;
struct OLSyncItemState;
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
    qint64 syncOperation() const;
    void setSyncOperation(qint64 operation);
    QString currentSyncType() const { return m_currentSyncType; }
    bool currentSyncFlag() const { return m_currentSyncFlag; }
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
    QString databaseFilePath() const;         // the package path followed by "orlith.db"
    QString orlithContainerDirectory() const; // the database folder; callable from any thread
    QString directoryURLForTemporaryDocuments() const { return orlithContainerDirectory(); }

    // Manual sync (OLDocumentSyncCoordinator, the sync controller's delegate): the commands of
    // the Sync menu, the toolbar and the sync pane, and the controller's start and end reports.
    OLDocumentSyncCoordinator* syncCoordinator() const { return m_sync.get(); }
    void startSync();
    void selectSyncOperation(int tag);
    void startOverwrite();
    void startRestore();
    void startMerge();
    void cancelSync();
    // Signs out of the chosen service (Google Drive, Dropbox, Keyloft Cloud) and forgets its
    // account; nothing for the local folder, Desktop WiFi or none (OLDocumentSyncAccounts).
    void unlinkCloudService();
    // The service's part: `completion` gets the name of the preferences rows to delete (empty:
    // none); it is not called when nothing was unlinked.
    void unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion);
    // The cloud client's authorisation changed: unlinks when it was lost, else reloads the
    // cloud account while unlocked.
    void backgroundSyncAuthStatusChanged();
    MVSyncSheetController* syncSheetController();
    // The state the sync items are validated against, and the rules' answer for one item
    // ("startSync:", "selectSyncOperation:" with its tag, "unlinkCloudService:").
    OLSyncItemState syncItemState(const QString& action) const;
    OLSyncItemValidation validateSyncItem(const QString& action, int tag = 0) const;
    QString driveAccountName() const;
    QString dropboxAccountName() const;
    QString keyloftCloudAccountName() const;
    void syncControllerDidStartOperation(MVSyncController* controller, int operation, std::function<void()> completion);
    void syncControllerDidCompleteOperation(MVSyncController* controller, int operation, const Error& error);

    // Window controllers.
    void makeWindowControllers();
    void showWindows();
    QList<WindowController*> windowControllers() const;
    void addWindowController(WindowController* controller);
    void removeWindowController(WindowController* controller);
    EditWindowController* editWindowController() const { return m_editWindowController.get(); }
    void windowControllerDidLoadNib(WindowController* controller) override;

    // Made on first use and kept until closed.
    MVPasswordGeneratorPanelController* passwordGeneratorController();
    // The Generator command: the panel, in choose mode when a chosen password has somewhere
    // to go (an entry being edited, the password-change sheet).
    void generatePassword();
    OLRearviewWindowController* rearviewWindowController();
    MVOGettingStartedWindowController* gettingStartedWindowController();
    // The helper agent's getting-started window, centred on the main window.
    void showSidewickAgentSetup();
    // The main window's prompts after an unlock are over; `promptShown` when one was shown
    // (OLPostLoginStartup).
    void windowControllerPostLoginPromptsComplete(bool promptShown);
    static inline const QString DisplayGettingStartedKey = QStringLiteral("OLDisplayGettingStartedWindowOnLaunchKey");
    // The Rearview window, its list fetched again.
    void showRearviewWindow();
    OLReleaseNotesWindowController* releaseNotesWindowController();
    OLOnBoardThisDeviceWindowController* onBoardThisDeviceWC();
    OLOnBoardAnotherDeviceWindowController* onBoardWindowController();
    OLBackupSyncKeyWindowController* backupSyncKeyWC();
    OLSyncInfoWindowController* syncInfoWC();
    OLSyncDebugLogWindowController* syncDebugLogWC();
    PreferenceController* preferenceController();
    OLHotKeyPanelController* hotKeyPanelController() const { return m_hotKeyPanelController.get(); }

    // Shows the quick-access panel above other windows, once per activation.
    void launchHotKeyPanelController();
    // Closes the auxiliary windows in the lock's fixed order.
    void closeOpenWindows();
    // Closes and forgets the sync-key and sync windows after the sync key was deleted.
    void resetSyncKeyWindows();

    // Unlock, first-run set-up and the work after every unlock (OLDocumentLogin.cpp).
    // The screens and the database manager's, the unlock screen's, the quick-access panel's and
    // the set-up's delegate (OLDocumentUnlockScreens).
    OLDocumentUnlockScreens* unlockScreens() const;
    OLSetupViewController* setupViewController() const;
    OLLoginViewController* loginViewController() const;
    bool loggedInFromSWK() const;
    void setLoggedInFromSWK(bool on);
    bool defersInstallingInitialDataOnDbCreation() const;
    void setDefersInstallingInitialDataOnDbCreation(bool on);
    QString editEntryAfterLogin() const;
    void setEditEntryAfterLogin(const QString& guid);
    OLEntrySelectionTarget* selectionTarget() const { return m_selectionTarget; }
    void setSelectionTarget(OLEntrySelectionTarget* target) { m_selectionTarget = target; }

    void didOpenDatabase(SealbaseManager* manager);
    void didCreateDatabase(SealbaseManager* manager);
    void didEncounterDatabaseError(SealbaseManager* manager, const Error& error);
    void didEncounterRekeyError(SealbaseManager* manager);
    void loginComplete(EditWindowController* controller);
    void setupComplete(EditWindowController* controller);
    void setupViewControllerDidFinish(OLSetupViewController* controller, const QVariantMap& configuration);
    void loginFromHotKeyPanelController(OLHotKeyPanelController* panel);
    // The work after every unlock (OLPostLoginStartup); the steps of its last run, in order.
    OLPostLoginStartup* postLoginStartup() const;
    QStringList postLoginLog() const;

    void loadData();
    void loadTypes();
    void loadTypesForSortOrder(int order);
    // Centres `window` on the main window, its height at most 7/8 of the main window's when
    // asked, and moves one edge back onto the screen when it sticks out (OLDocumentWindows.cpp).
    void setWindowFrameCenteredOnMainWindow(QWidget* window, bool constrainHeightToMainWindow = false);
    static QRect centredFrame(const QRect& main, const QSize& window, bool constrainHeightToMainWindow,
                              const QRect& visibleFrame);
    // Begins the controller's sheet on the main window, or on the sheet the main window shows.
    void showSheetController(OLSheetController* controller);
    void endSheetController(OLSheetController* controller);
    // Follows setting changes: the sync type and flag, and while unlocked the labels and
    // Journal orders, which apply at once (OLDocumentObservers.cpp).
    void observeSettings();
    void settingsChanged(const QString& key);
    // Once per installation, after an unlock: removes "orlith.db.rollback" of older versions.
    void deleteRollbackDatabaseInOldLocationIfPresent();
    QList<QSharedPointer<DMMode>> modes() const { return m_modes; }
    QList<QSharedPointer<DMCategory>> categories() const { return m_categories; }
    QList<QSharedPointer<DMType>> types() const { return m_types; }
    int typesSortOrder() const { return m_typesSortOrder; }

    QString lastEntryGUID() const;
    void selectEntryWithGUID(const QString& guid);
    void editEntryWithGUID(const QString& guid);
    // After an unlock (OLPostLoginStartup).
    void checkForOldSyncSettings();
    void warnAboutOlderDatabase();
    void insertStagedAutoFillWebsitesUsingDM(SealbaseManager* manager);
    // A member of the package changed on disk.
    void presentedSubitemDidChange(const QString& path);

    void prepareSyncConfiguration();
    void initializeSyncServices();
    // The sync accounts (OLDocumentSyncAccounts): Google Drive and Dropbox, their sign-in,
    // account names (cached there and in the preferences rows OLGoogleDriveAccountNameKey /
    // OLDropboxAccountNameKey), the sign-in before a run, and the sign-out that the unlink
    // command calls; the Keyloft Cloud account.
    OLDocumentSyncAccounts* syncAccounts() const { return m_accounts.get(); }
    // The window list (the sync pane hears of an unlink through it).
    OLDocumentWindowRegistry* windowRegistry() const { return m_windows.get(); }
    void initializeFileSyncServices();
    void initializeDriveService();
    void initializeDropboxService();
    void loadDropboxAccountInfo();
    void loadFileServiceAccountName(bool drive);
    void setDriveAccountName(const QString& name);
    void setDropboxAccountName(const QString& name);
    // False when the service first needs the user's sign-in (started here; the run resumes
    // when it comes back).
    bool isFileServiceAuthorized(const QString& type);
    bool isFileServiceLinked(int serviceType) const; // 3 Google Drive, 2 Dropbox
    // Keyloft Cloud, Google Drive and Dropbox sign out through their clients when unlinked.
    void installFileServiceUnlinkers();
    // The result of Dropbox's sign-in (MVDropboxSyncManager::AuthResult).
    void dropboxAuthResult(int result);
    // Once per installation: signs out of an older Google Drive authorisation.
    void disconnectDriveScopeIfNeeded();
    // Where the sign-in pages open: the desktop's browser unless a test set another (not owned).
    static void setSignInURLOpener(URLOpener* opener);
    void initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion);
    // The Keyloft Cloud account of the document.
    void initializeKeyloftCloudService() { initializeKeyloftCloudServiceWithCompletion({}); }
    void loadKeyloftCloudAccountInfoWithCompletion(std::function<void()> completion);
    // Follows the session client's authorisation (MVSessionClientAuthorizedNotification and
    // MVSessionClientDeauthorizedNotification).
    void observeCloudAuthorization();
    void backgroundSyncAuthStatusChanged(const QString& notificationName);
    // The cloud refused this device: the account name and identity are forgotten here.
    void keyloftCloudDeauthorized();
    void startEndSessionPolling();
    void stopEndSessionPolling();
    // The main window's requests of sync: the large-changeset Cancel, polling after a new sync
    // configuration, the cloud pitch after a manual sync.
    void connectSyncWindow(EditWindowController* window);
    OLEndSessionPoller* endSessionPoller();

    // The document's part of the lock sequence (OLDocumentLockSequence, made on first use):
    // `completion` runs once, on a worker thread, after the database was closed.
    using LockCompletion = std::function<void()>;
    OLDocumentLockSequence* lock() const;
    void lockInterface();
    void lockInterfaceWithCompletion(LockCompletion completion);
    // The main window was closed: lock, then close the document. The application's lock
    // sequence runs through `lockSequence` when set, else only the document's part.
    void lockAndClose();
    void setLockSequence(std::function<void(LockCompletion)> sequence);
    // The session the lock ends and detaches; the shared one unless set.
    MVSession* lockSession() const;
    void setLockSession(MVSession* session);
    qint64 endSessionWaitMs() const;
    void setEndSessionWaitMs(qint64 ms);
    qint64 lockGuardMs() const;
    void setLockGuardMs(qint64 ms);

    // Maintenance: the sheets over the main window that back up, compact, check and describe
    // the database and change its master password (OLMaintenanceSheets, made on first use).
    OLMaintenanceSheets* maintenanceSheets();
    QWidget* windowForSheet() const;
    void showBackups();
    void changePassword();
    void compactDatabase();
    void integrityCheck();
    void dismissIntegrityCheck();
    void showIntegrityCheckHelp();
    void integrityCheckViewLog();
    void getInfo();
    void dismissGetInfo();
    OLPasswordResetController* passwordResetController();
    BackupSheetController* backupSheetController();
    OLCompactDatabaseWindowController* compactDatabaseWindowController();
    OLIntegrityCheckWindow* integrityCheckWindow();
    MVDMIntegrityChecker* integrityChecker() const;
    GetInfoWindowController* getInfoWindowController();
    // The unlock screen's hidden rebuild of a damaged database.
    OLDatabaseRecovery* databaseRecovery() const;

    void passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password) override;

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
    void selectFirstCategoryWithEntries();
    void selectEntry(const QString& guid, bool thenEdit);
    // The lock lets go of the data the document holds.
    friend class OLDocumentLockSequence;
    void drainData();
    // The end-session poller asks the maintenance sheets whether they are busy.
    friend class OLPostLoginStartup;

    QString m_name;
    QUrl m_fileURL;
    QString m_fileType;
    SealbaseManager* m_sealbaseManager = nullptr;
    MVSyncController* m_syncController = nullptr;
    QString m_currentSyncType;
    bool m_currentSyncFlag = false;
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
    OLEntrySelectionTarget* m_selectionTarget = nullptr;
    QList<QSharedPointer<DMMode>> m_modes;
    QList<QSharedPointer<DMCategory>> m_categories;
    QList<QSharedPointer<DMType>> m_types;
    int m_typesSortOrder = 0;
    qint64 m_journalSortType = 0;
    bool m_observingSettings = false;

    // Locking.
    mutable std::unique_ptr<OLDocumentLockSequence> m_lock;

    // Maintenance; last, so that their sheets go while the main window still exists.
    std::unique_ptr<OLMaintenanceSheets> m_maintenanceSheets;
};
