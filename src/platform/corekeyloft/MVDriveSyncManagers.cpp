/*
 * Sets up the Dropbox and Google Drive sync transports and runs their browser sign-ins. Each
 * constructor hands the shared base class a service type, a display name, its configuration
 * function and a factory for its file store. Sign-in goes through the base's startAuthorization,
 * whose callback ends in the caller's completion. Dropbox keeps that completion in
 * m_authCompletion, where authResultUsingRedirectURL can replace it, while Drive captures it and
 * first loads the account name.
 */
#include "platform/corekeyloft/MVDriveSyncManager.h"
#include "platform/corekeyloft/MVDropboxSyncManager.h"

#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVOAuthSession.h"
#include "platform/corekeyloft/MVRemoteFileStore.h"
#include "platform/foundation/MainThread.h"
#include "platform/bioauth/SecretStore.h"

#include <QCoreApplication>

// A different keyring item from the one configuration() names, so deleting it does not touch the
// current tokens.
const QString MVDriveSyncManager::LegacyKeyringAccount = QStringLiteral("Google Drive authorization");

MVOAuthConfiguration MVDropboxSyncManager::configuration() {
    MVOAuthConfiguration c;
    c.keyringAccount = QStringLiteral("Dropbox sync tokens");
    c.authorizeURL = QUrl(MVRemoteSetting(QStringLiteral("MVDropboxAuthorizeURLKey"),
                                          QStringLiteral("https://www.dropbox.com/oauth2/authorize")));
    c.tokenURL = QUrl(MVRemoteSetting(QStringLiteral("MVDropboxTokenURLKey"),
                                      QStringLiteral("https://api.dropboxapi.com/oauth2/token")));
    c.clientId = MVRemoteSetting(QStringLiteral("MVDropboxAppKeyKey"), QStringLiteral("keyloftdesktop"));
    // Asks Dropbox for a refresh token as well, without which the sign-in would end with the
    // short-lived access token.
    c.authorizeExtras = {{QStringLiteral("token_access_type"), QStringLiteral("offline")}};
    return c;
}

MVDropboxSyncManager::MVDropboxSyncManager()
    : MVRemoteStoreSyncManager(2, QCoreApplication::translate("MVDropboxSyncManager", "Dropbox"), &configuration,
                               [](MVOAuthSession* s) { return std::make_unique<MVDropboxFileStore>(s); }) {}

bool MVDropboxSyncManager::authorizeFromWorkspace(URLOpener& opener, std::function<void(int)> completion) {
    Error error;
    // Kept in a member and not in the callback, so that a redirect handled by
    // authResultUsingRedirectURL can put its own completion in place.
    m_authCompletion = std::move(completion);
    const bool started = startAuthorization(
        opener,
        [this](bool ok, const Error& failure) {
            if (!ok)
                MVLogger::sharedLogger().addTextToLog(
                    QStringLiteral("Dropbox sign-in failed: %1").arg(failure.toString()));
            // The completion is moved out and the member emptied before the call. It therefore
            // runs once, and it may start another sign-in without its new completion being wiped
            // afterwards.
            if (auto done = std::move(m_authCompletion)) {
                m_authCompletion = {};
                done(ok ? AuthResultSuccess : AuthResultError);
            }
        },
        &error);
    if (!started) {
        MVLogger::sharedLogger().addTextToLog(
            QStringLiteral("Dropbox sign-in could not start: %1").arg(error.toString()));
        // If the callback above has already taken the completion, the member is empty and nothing
        // is reported twice.
        if (auto done = std::move(m_authCompletion)) {
            m_authCompletion = {};
            MainThread::post([done] { done(AuthResultError); });
        }
    }
    return started;
}

void MVDropboxSyncManager::authResultUsingRedirectURL(const QUrl& url, std::function<void(int)> completion) {
    // A redirect means something only while a sign-in is waiting for it. Otherwise the completion
    // gets AuthResultError and the address is not used.
    if (!signIn() || !signIn()->isRunning()) {
        MainThread::post([completion] {
            if (completion)
                completion(AuthResultError);
        });
        return;
    }
    // Replaces the completion given to authorizeFromWorkspace, which is then not called. Without a
    // new one, the earlier completion stays and gets the result.
    if (completion)
        m_authCompletion = std::move(completion);
    takeRedirect(url);
}

MVOAuthConfiguration MVDriveSyncManager::configuration() {
    MVOAuthConfiguration c;
    c.keyringAccount = QStringLiteral("Google Drive sync tokens");
    c.authorizeURL = QUrl(MVRemoteSetting(QStringLiteral("MVDriveAuthorizeURLKey"),
                                          QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")));
    c.tokenURL = QUrl(
        MVRemoteSetting(QStringLiteral("MVDriveTokenURLKey"), QStringLiteral("https://oauth2.googleapis.com/token")));
    c.clientId = MVRemoteSetting(QStringLiteral("MVDriveClientIDKey"),
                                 QStringLiteral("keyloft-desktop.apps.googleusercontent.com"));
    c.clientSecret = MVRemoteSetting(QStringLiteral("MVDriveClientSecretKey"), QString());
    c.scope = QStringLiteral("https://www.googleapis.com/auth/drive.appdata");
    // "offline" asks Google for a refresh token, and "consent" shows the consent page again, since
    // Google may leave that token out for an account that has already agreed.
    c.authorizeExtras = {{QStringLiteral("access_type"), QStringLiteral("offline")},
                         {QStringLiteral("prompt"), QStringLiteral("consent")}};
    return c;
}

MVDriveSyncManager::MVDriveSyncManager()
    : MVRemoteStoreSyncManager(3, QCoreApplication::translate("MVDriveSyncManager", "Google Drive"), &configuration,
                               [](MVOAuthSession* s) { return std::make_unique<MVDriveFileStore>(s); }) {}

// The completion must be callable, as it is not tested. It gets an empty name with the error when
// the sign-in fails or cannot start; after a successful sign-in loadAccountInfo takes it over.
bool MVDriveSyncManager::startDriveAuthFromWindow(URLOpener& opener, AccountCompletion completion) {
    Error error;
    const bool started = startAuthorization(
        opener,
        [this, completion](bool ok, const Error& failure) {
            if (!ok) {
                completion({}, failure);
                return;
            }
            loadAccountInfo(completion);
        },
        &error);
    if (!started)
        MainThread::post([completion, error] { completion({}, error); });
    return started;
}

void MVDriveSyncManager::loadDriveInfo(std::function<void(const QString&)> completion) {
    // The error is dropped, so the caller sees a failed lookup only through the name it is given.
    loadAccountInfo([completion](const QString& name, const Error&) { completion(name); });
}

void MVDriveSyncManager::removeLegacyKeychainItemAndSignOut() {
    // No client before this one kept a Drive sign-in here: the keyring is asked only when
    // this device holds one, so a first login does not wake the Secret Service for nothing.
    if (!isDriveAuthorized())
        return;
    // The outcome of the deletion is ignored, so a legacy item that is missing does not hold up
    // the sign-out.
    MainThread::run([] { MVOAuthSession::secretStore().deleteSecret(LegacyKeyringAccount, [](int) {}); });
    unlinkGoogleDrive();
}
