#pragma once

#include <QString>

// What the document and the main window ask of the application's delegate. The application
// registers its AppDelegate here at start-up; tests register a recording stand-in. Members
// with a body are optional for implementers.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The registered delegate, or null (then nothing is asked).
    static ApplicationDelegate* shared();
    static void setShared(ApplicationDelegate* delegate);

    virtual bool isLocked() const = 0;
    virtual void setIsLocked(bool locked) = 0;

    // Screen-lock observation and the auto-lock timer, started after every unlock.
    virtual void startObservingScreenNotifications() {}
    // Reads the auto-lock rows of the database; answers whether auto-lock is enabled.
    virtual bool loadAutolockConfiguration() { return false; }
    virtual void startAutolockTimer() {}
    // Paused around long operations of the main window.
    virtual void stopAutolockTimer() {}
    virtual bool isAutolockEnabled() const { return false; }
    // Counts as user activity for the auto-lock.
    virtual void userIsStillActive() {}
    // Whether the command stays available while a sync runs.
    virtual bool isValidActionDuringSync(const QString& selector) const {
        (void)selector;
        return false;
    }
    // The set-up of this device's sync key, with a sync when it completes; the add-a-device window.
    virtual void setupSyncKeyAndSync(bool syncAfter) { (void)syncAfter; }
    virtual void addNewDevice() {}

    // Turns the anonymous statistics on (the setting and the collection).
    virtual void enableStatistics() {}
    // 1 direct download, 2 store build, ...
    virtual unsigned buildVariant() const { return 1; }
    // The helper agent's hot key launched the application.
    virtual bool applicationLaunchedAgent() const { return false; }

    // A .synckey file handed to the application waits for the unlock.
    virtual bool hasOpenFileRequest() const { return false; }
    virtual void respondToOpenFileRequest() {}
    // A cloud sign-in link that arrived while locked is used after the unlock.
    virtual bool useMagicLinkTokenToSignInToKFIfAvailable() { return false; }
    // The Keyloft Cloud account window on its sign-in pane.
    virtual void showKeyloftCloudSignInWindow() {}
    // The Settings window, opened on the tab with that identifier ("SyncTabIdentifier").
    virtual void showPreferencesTab(const QString& identifier) { (void)identifier; }
    // The quick-access panel's Edit: shows the main window, then edits the entry of `guid`
    // there (after the unlock when the database is locked).
    virtual void showMainWindow() {}
    virtual void editEntryWithGUID(const QString& guid) { (void)guid; }

    // The cloud sign-in window opens once the next unlock has finished.
    virtual void setShowCloudSignInAfterLogin(bool on) { (void)on; }

    // The lock command of the main window's toolbar: the application's whole lock sequence.
    virtual void lockApplication() {}

    // Ends the application after a fatal error.
    virtual void terminate() = 0;
};
