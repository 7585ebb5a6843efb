#pragma once

#include "Error.h"
#include "MVCloudService.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class MVSessionManager;

// The cloud side of the session. The requests go to its cloud service; without an account
// nothing is authorised and sync requests answer with the "no sync key" error.
class MVSessionClient {
public:
    MVSessionClient();
    ~MVSessionClient();

    bool isAuthorized() const;
    bool shouldPush() const { return false; }
    // Answers whether the address was one of ours and was handled.
    bool handleURL(const QUrl& url);

    void getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(const KFSignInCredentials& credentials,
                                                                      MVCloudService::ResultHandler result);
    void sendMagicLinkForEmail(const QString& email, MVCloudService::ResultHandler result);
    void createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user, MVCloudService::ResultHandler result);
    void doesAccountExistForEmail(const QString& email, MVCloudService::ResultHandler result);
    void requestProfile(MVCloudService::ProfileHandler result);
    void discardAuthorizationWithCompletion(MVCloudService::ErrorHandler completion);
    void checkAuthorization(MVCloudService::StatusHandler completion);
    void checkForNewChangesetsWithCompletion(MVCloudService::ChangesetCheckHandler completion);

    void cacheAccountId() {}
    QByteArray getAuthorizationId() const { return {}; }

    // Replaces the cloud service (tests put a fake one here). Null restores the default.
    void setCloudService(std::shared_ptr<MVCloudService> service);
    std::shared_ptr<MVCloudService> cloudService() const;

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
};
