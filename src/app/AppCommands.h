#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

class AppDelegate;
class KFAccountWindowController;
struct KFSignInCredentials;

// The commands of the application menu and of the notices: the main window, the help addresses,
// the sync-key windows, Settings, the release notes, the Keyloft Cloud upgrade and account
// window. Connections use the delegate as their context.
class AppCommands {
    // The windows' titles and alerts keep the delegate's translation context.
    Q_DECLARE_TR_FUNCTIONS(AppDelegate)
public:
    explicit AppCommands(AppDelegate& app);
    ~AppCommands();

    void showMainWindow();
    void editEntryWithGUID(const QString& guid);
    void showKeyloftDocumentation();
    void showGettingStarted();
    void joinMailingList();
    void openPrivacyPolicyURL();
    void showHelpKeyboardShortcts();
    void openCommunityForum();
    void emailSupport();
    void addNewDevice();
    void backupSyncKey();
    void backupSyncKeyWithAuthentication(bool authenticate);
    void showSyncInfo();
    void showSyncDebugLog();
    void setupSyncKeyAndSync(bool syncAfter);
    void deleteSyncKey();
    void completedOnBoardingThisDeviceAndSyncAfter(bool syncAfter);
    void showPreferencePanel();
    void showPreferencesTab(const QString& identifier);
    void showReleaseNotesWindow();
    void promptForKeyloftCloudUpgrade();
    void beginKeyloftCloudUpgrade(bool signIn);
    void showKeyloftCloudSignInWindow();
    void showKeyloftCloudCreateAccount();
    void signInToKFWithCreds(const KFSignInCredentials& credentials);
    KFAccountWindowController* cloudAccountWindowController() const { return m_cloudAccountWindowController.get(); }
    void closeCloudAccountWindow();

private:
    void presentBackupSyncKeyWindow();
    void emailSupportWithSubject(const QString& subject);

    AppDelegate& m_app;
    std::unique_ptr<KFAccountWindowController> m_cloudAccountWindowController;
};
