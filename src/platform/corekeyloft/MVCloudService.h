#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/KFSignInCredentials.h"
#include "platform/corekeyloft/MVKeyloftCloudUser.h"

#include <QVariantMap>

#include <functional>

// The outcome of a request to the cloud service: it arrives once, on any thread.
struct MVSessionClientResult {
    bool success = false;
    Error error;

    void setSuccess(bool value) { success = value; }
    void setError(const Error& value) { error = value; }
};

// The answer of a check for changesets waiting in the cloud: `hwm` is the highest change
// number the cloud holds for this sync key (0 when it holds none).
struct MVCloudChangesetCheck {
    bool success = false;
    qint64 hwm = 0;
    Error error;
};

// The requests the session client sends to the cloud service. Every handler runs exactly
// once, on any thread. The session client owns one; tests put their own in its place.
class MVCloudService {
public:
    using ResultHandler = std::function<void(const MVSessionClientResult&)>;
    using ProfileHandler = std::function<void(const QVariantMap& profile, const Error& error)>;
    using ErrorHandler = std::function<void(const Error& error)>;
    using StatusHandler = std::function<void(int status, const Error& error)>;
    using ChangesetCheckHandler = std::function<void(const MVCloudChangesetCheck&)>;

    virtual ~MVCloudService() = default;

    // Signs in; on success the service holds the authorisation later requests use.
    virtual void getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(const KFSignInCredentials& credentials,
                                                                               ResultHandler result) = 0;
    virtual void sendMagicLinkForEmail(const QString& email, ResultHandler result) = 0;
    virtual void createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user, ResultHandler result) = 0;
    // `success` set: an account exists for the address; no success and no error: none exists.
    virtual void doesAccountExistForEmail(const QString& email, ResultHandler result) = 0;
    // The profile carries MVSessionClientProfileNameKey and MVSessionClientProfileUserIdKey.
    virtual void requestProfile(ProfileHandler result) = 0;
    virtual void discardAuthorizationWithCompletion(ErrorHandler completion) = 0;
    // Status 0: authorised and the service answers.
    virtual void checkAuthorization(StatusHandler completion) = 0;
    virtual void checkForNewChangesetsWithCompletion(ChangesetCheckHandler completion) = 0;
    // Deletes every piece of sync data the account holds on the service; the account stays.
    virtual void requestDeleteUserData(ResultHandler result) = 0;
    virtual bool isAuthorized() const = 0;
};

inline constexpr const char* MVSessionClientProfileNameKey = "MVSessionClientProfileNameKey";
inline constexpr const char* MVSessionClientProfileUserIdKey = "MVSessionClientProfileUserIdKey";
