#pragma once

#include <QString>

class QWidget;

// What the prompts after an unlock ask of the application. A prompt whose feature is not
// available answers false to its can...() question and is passed over. The application
// registers its host at start-up; without one the chain shows nothing.
class OLPostLoginPromptHost {
public:
    virtual ~OLPostLoginPromptHost() = default;

    static OLPostLoginPromptHost* shared();
    static void setShared(OLPostLoginPromptHost* host);

    // The window the prompts open on.
    virtual QWidget* mainWindow() const = 0;
    // A waiting cloud sign-in link was taken up.
    virtual bool useMagicLinkTokenToSignInToKFIfAvailable() { return false; }
    // Keyloft Cloud can be joined from here.
    virtual bool isKeyloftCloudAvailable() const { return false; }
    virtual void promptForKeyloftCloudUpgrade() {}
    // The sync key can be backed up from here.
    virtual bool canBackupSyncKey() const { return false; }
    virtual void promptToBackupSyncKey() {}
    virtual void showReleaseNotesWindow() {}
    // The helper agent's script can be reinstalled from here.
    virtual bool canUpdateSidewickAgentScript() const { return false; }
    virtual void promptToUpdateSidewickAgentScript() {}
    // 1 direct download, 2 store build, ...
    virtual unsigned buildVariant() const { return 1; }
    // The main window's progress sheet, for removing old backups.
    virtual void showProgressSheetWithMessage(const QString& message) { (void)message; }
    virtual void finishProgressSheetWithMessage(const QString& message) { (void)message; }
    virtual void dismissProgressSheet() {}
};
