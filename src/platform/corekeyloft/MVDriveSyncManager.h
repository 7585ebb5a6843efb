#pragma once

#include "platform/corekeyloft/MVRemoteStoreSyncManager.h"

// The transport of sync service type 3: the files live in the application data folder of
// the user's Google Drive (Drive API v3, scope drive.appdata). Settings (with their
// defaults): MVDriveClientIDKey, MVDriveClientSecretKey (empty: PKCE alone),
// MVDriveAuthorizeURLKey, MVDriveTokenURLKey, MVDriveAPIURLKey.
class MVDriveSyncManager : public MVRemoteStoreSyncManager {
public:
    MVDriveSyncManager();

    bool isDriveAuthorized() const { return isAuthorized(); }
    // The browser sign-in, then the account's name: the completion gets the name, or an
    // error (main thread).
    bool startDriveAuthFromWindow(URLOpener& opener, AccountCompletion completion);
    // The account name (empty when not signed in or unknown), on the main thread.
    void loadDriveInfo(std::function<void(const QString& name)> completion);
    void unlinkGoogleDrive(std::function<void()> done = {}) { unlink(std::move(done)); }
    // The one-time sign-out of an older authorisation: its keyring item goes too.
    void removeLegacyKeychainItemAndSignOut();

    static MVOAuthConfiguration configuration();
    static const QString LegacyKeyringAccount;
};
