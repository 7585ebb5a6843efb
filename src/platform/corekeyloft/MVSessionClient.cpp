/*
 * Keeps the current cloud service and session manager, and forwards each cloud request to the
 * service of the moment. Until a service is set, a built-in default replies through the usual
 * handlers that the cloud cannot be reached, so requests need no null check. m_mutex guards both
 * pointers; a request copies the service pointer through cloudService() and makes its call after
 * the lock is released.
 */
#include "platform/corekeyloft/MVSessionClient.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSessionManager.h"

#include <QCoreApplication>

namespace {

// Answers every request with "cannot be reached": the cloud service of a build without one.
class UnreachableCloudService final : public MVCloudService {
public:
    // The handler runs on the caller's thread before the request returns, so a caller must be
    // ready for its reply at once. An empty handler is skipped, here and in the other requests.
    void getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(const KFSignInCredentials&,
                                                                       ResultHandler result) override {
        fail(result);
    }
    void sendMagicLinkForEmail(const QString&, ResultHandler result) override { fail(result); }
    void createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser&, ResultHandler result) override {
        fail(result);
    }
    void doesAccountExistForEmail(const QString&, ResultHandler result) override { fail(result); }
    void requestProfile(ProfileHandler result) override {
        if (result)
            result({}, MVSessionClient::serviceUnreachableError());
    }
    // Succeeds, unlike the other requests: no authorization is kept here, so there is nothing to
    // discard and signing out must not fail.
    void discardAuthorizationWithCompletion(ErrorHandler completion) override {
        if (completion)
            completion({});
    }
    void checkAuthorization(StatusHandler completion) override {
        if (completion)
            completion(1, MVSessionClient::serviceUnreachableError());
    }
    void checkForNewChangesetsWithCompletion(ChangesetCheckHandler completion) override {
        if (completion)
            completion({false, 0, MVSessionClient::serviceUnreachableError()});
    }
    void requestDeleteUserData(ResultHandler result) override { fail(result); }
    bool isAuthorized() const override { return false; }

private:
    static void fail(const ResultHandler& result) {
        if (result)
            result({false, MVSessionClient::serviceUnreachableError()});
    }
};

} // namespace

// The service pointer is filled from the start, because the forwarding methods use it unchecked.
MVSessionClient::MVSessionClient() : m_service(std::make_shared<UnreachableCloudService>()) {}

MVSessionClient::~MVSessionClient() = default;

void MVSessionClient::setCloudService(std::shared_ptr<MVCloudService> service) {
    std::lock_guard lock(m_mutex);
    // Must be read before the move on the next line, which leaves service null; afterwards a real
    // service would be taken for the default.
    m_serviceIsDefault = !service;
    m_service = service ? std::move(service) : std::make_shared<UnreachableCloudService>();
}

bool MVSessionClient::setCloudServiceIfDefault(std::shared_ptr<MVCloudService> service) {
    std::lock_guard lock(m_mutex);
    // The check and the change happen under one lock, so of two threads offering a service only
    // one gets true. A null service is refused. After setCloudService() with null the default is
    // back, and this method can succeed again.
    if (!m_serviceIsDefault || !service)
        return false;
    m_serviceIsDefault = false;
    m_service = std::move(service);
    return true;
}

std::shared_ptr<MVCloudService> MVSessionClient::cloudService() const {
    // The caller gets its own reference, so a service replaced during a request lives until that
    // call returns. The lock ends here, so a handler that runs inside the request can call the
    // client again, even to set another service.
    std::lock_guard lock(m_mutex);
    return m_service;
}

bool MVSessionClient::isAuthorized() const {
    // The temporary pointer lasts until the end of the full expression, which covers the whole
    // call; the other forwarding methods rely on this too.
    return cloudService()->isAuthorized();
}

void MVSessionClient::getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(
    const KFSignInCredentials& credentials, MVCloudService::ResultHandler result) {
    // The credentials go on by reference while the handler is moved, so a service that works on
    // after returning needs its own copy of the credentials.
    cloudService()->getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(credentials, std::move(result));
}

void MVSessionClient::sendMagicLinkForEmail(const QString& email, MVCloudService::ResultHandler result) {
    cloudService()->sendMagicLinkForEmail(email, std::move(result));
}

void MVSessionClient::createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user,
                                                           MVCloudService::ResultHandler result) {
    cloudService()->createUserAccountForKeyloftCloudUser(user, std::move(result));
}

void MVSessionClient::doesAccountExistForEmail(const QString& email, MVCloudService::ResultHandler result) {
    cloudService()->doesAccountExistForEmail(email, std::move(result));
}

void MVSessionClient::requestProfile(MVCloudService::ProfileHandler result) {
    cloudService()->requestProfile(std::move(result));
}

void MVSessionClient::discardAuthorizationWithCompletion(MVCloudService::ErrorHandler completion) {
    cloudService()->discardAuthorizationWithCompletion(std::move(completion));
}

void MVSessionClient::checkAuthorization(MVCloudService::StatusHandler completion) {
    cloudService()->checkAuthorization(std::move(completion));
}

void MVSessionClient::checkForNewChangesetsWithCompletion(MVCloudService::ChangesetCheckHandler completion) {
    cloudService()->checkForNewChangesetsWithCompletion(std::move(completion));
}

void MVSessionClient::requestDeleteUserData(MVCloudService::ResultHandler result) {
    cloudService()->requestDeleteUserData(std::move(result));
}

std::shared_ptr<MVSessionManager> MVSessionClient::sessionManager() const {
    // The result can be null, so callers check it, as MVSession does before it removes the sync
    // key's data.
    std::lock_guard lock(m_mutex);
    return m_manager;
}

void MVSessionClient::setSessionManager(std::shared_ptr<MVSessionManager> manager) {
    std::lock_guard lock(m_mutex);
    // Null takes the manager away. Code that fetched the old one earlier still holds a reference
    // and can finish with it.
    m_manager = std::move(manager);
}

Error MVSessionClient::noSyncKeyError() {
    // The texts are translated at each call, so they follow the translator installed at that
    // moment; compare the domain and code, not the words.
    return Error(MVSessionClientErrorDomain, MVSessionClientErrorNoSyncKey,
                 QCoreApplication::translate("MVSessionClient", "No sync key"),
                 QCoreApplication::translate("MVSessionClient", "Sync has not been set up for this database."));
}

Error MVSessionClient::serviceUnreachableError() {
    // Static, so the default service can use it without a client. Its requests share this one
    // domain and code, which lets a caller handle them alike.
    return Error(MVSessionClientErrorDomain, MVSessionClientErrorServiceUnreachable,
                 QCoreApplication::translate("MVSessionClient", "Keyloft Cloud could not be reached."),
                 QCoreApplication::translate("MVSessionClient",
                                             "You can set up sync at any time later. Choose “Set Up Later” "
                                             "to go on without an account."));
}
