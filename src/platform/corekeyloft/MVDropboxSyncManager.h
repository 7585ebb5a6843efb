#pragma once

#include "platform/corekeyloft/MVRemoteStoreSyncManager.h"

// The transport of sync service type 2: the files live in /Keyloft/shards of the app's
// Dropbox folder (Dropbox API v2). Settings (with their defaults): MVDropboxAppKeyKey (the
// app key, the OAuth client id), MVDropboxAuthorizeURLKey, MVDropboxTokenURLKey,
// MVDropboxAPIURLKey, MVDropboxContentURLKey.
class MVDropboxSyncManager : public MVRemoteStoreSyncManager {
public:
    // Results of authResultUsingRedirectURL.
    enum AuthResult { AuthResultCanceled = 0, AuthResultSuccess = 1, AuthResultError = 2 };

    MVDropboxSyncManager();

    bool authorizedClientExists() const { return isAuthorized(); }
    // Opens Dropbox's authorisation page in the browser; the answer comes back to the
    // loopback listener (or the application's own scheme) and ends in `completion`.
    bool authorizeFromWorkspace(URLOpener& opener, std::function<void(int result)> completion);
    // Finishes a sign-in with the redirect's address; `completion` gets an AuthResult on the
    // main thread.
    void authResultUsingRedirectURL(const QUrl& url, std::function<void(int result)> completion);
    // Signs out and forgets the tokens (the keyring item too).
    void unlinkAndResetClients(std::function<void()> done = {}) { unlink(std::move(done)); }

    static MVOAuthConfiguration configuration();

private:
    std::function<void(int)> m_authCompletion;
};
