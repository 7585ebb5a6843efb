#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVCloudService.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class MVCloudSyncManager;
class MVSessionManager;

// The cloud side of the session. The requests go to its cloud service; without an account
// nothing is authorised and sync requests answer with the "no sync key" error.
class MVSessionClient {
public:
    MVSessionClient();
    ~MVSessionClient();

    bool isAuthorized() const;
    // Automatic push: Keyloft Cloud is the sync service, the client is authorised, a sync key
    // exists, auto sync is on and no halting error holds it.
    bool shouldPush() const;
    // Answers whether the address was one of ours and was handled: the sign-in link
    // keyloft://magic-link/email?token=… (or https://<server>/magic-link/email?token=…)
    // signs in with its token.
    bool handleURL(const QUrl& url);

    // The outcome of a run of the cloud transport.
    struct CloudRunResult {
        bool success = false;
        Error error;
        bool halting = false; // automatic sync stops until the user resumes it
        bool canceled = false;
        bool pulledChanges = false;
    };
    // Keyloft Cloud is the chosen service and the client is authorised with a sync key.
    bool cloudSyncAvailable() const;
    // Runs `operation` (1 sync, 2 overwrite, 3 restore, 4 merge) against Keyloft Cloud on
    // the calling thread. Updates the shared sync state's cloud status (and its halting
    // error) and posts MVKeyloftCloudStatusNotification; MVBackgroundSyncNotification when it
    // pulled changes.
    CloudRunResult runCloudOperation(int operation);
    // Stops a running cloud operation at its next step.
    void cancelCloudOperation();
    // What an operation does, with the service's name ("Restore from Keyloft Cloud").
    static QString operationActionWithServiceNameForOperation(int operation);

    void getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(const KFSignInCredentials& credentials,
                                                                       MVCloudService::ResultHandler result);
    void sendMagicLinkForEmail(const QString& email, MVCloudService::ResultHandler result);
    void createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user, MVCloudService::ResultHandler result);
    void doesAccountExistForEmail(const QString& email, MVCloudService::ResultHandler result);
    void requestProfile(MVCloudService::ProfileHandler result);
    void discardAuthorizationWithCompletion(MVCloudService::ErrorHandler completion);
    void checkAuthorization(MVCloudService::StatusHandler completion);
    void checkForNewChangesetsWithCompletion(MVCloudService::ChangesetCheckHandler completion);
    void requestDeleteUserData(MVCloudService::ResultHandler result);

    void cacheAccountId() {}
    QByteArray getAuthorizationId() const { return {}; }

    // Replaces the cloud service (tests put a fake one here). Null restores the default.
    void setCloudService(std::shared_ptr<MVCloudService> service);
    std::shared_ptr<MVCloudService> cloudService() const;
    // Puts `service` in place only while the built-in "cannot be reached" one serves, so a
    // service chosen earlier (a test's) stays; answers whether it did.
    bool setCloudServiceIfDefault(std::shared_ptr<MVCloudService> service);

    std::shared_ptr<MVSessionManager> sessionManager() const;
    void setSessionManager(std::shared_ptr<MVSessionManager> manager);

    // The error every sync request answers with until a sync key is set up.
    static Error noSyncKeyError();
    // Asked about an account while no cloud service answers.
    static Error serviceUnreachableError();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<MVSessionManager> m_manager;
    std::shared_ptr<MVCloudService> m_service;
    bool m_serviceIsDefault = true; // guarded by m_mutex
    std::mutex m_runMutex;          // one cloud run at a time
    std::atomic<bool> m_cancelRun{false};
    MVCloudSyncManager* m_running = nullptr; // guarded by m_mutex
};
