#pragma once

#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/foundation/Error.h"
#include "platform/corekeyloft/KFCloudHTTPTransport.h"
#include "platform/corekeyloft/KFCloudTokenKeeper.h"
#include "platform/corekeyloft/MVCloudService.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <memory>
#include <mutex>

class SecretStore;

// The Keyloft Cloud client over HTTPS (the API of docs/cloud-api.md). Requests travel on a
// network thread of its own (KFCloudHTTPTransport, which checks every answer); the tokens are
// KFCloudTokenKeeper's; the asynchronous calls of MVCloudService answer on a worker
// thread, and send() is the blocking form the sync transport uses from its worker thread.
//
// Every answer is checked: TLS peers are verified, every request has a timeout, bodies
// above their cap are cut off and refused, JSON must have the shape the call expects, and a
// redirect is followed only to the same scheme, host and port (so the token never goes
// elsewhere). An authorised request answered with 401 refreshes the access token once; a
// refresh that is refused drops the authorisation (tokens wiped from memory and the keyring)
// and posts MVSessionClientDeauthorizedNotification. A sign-in posts
// MVSessionClientAuthorizedNotification. The tokens live only in the keyring.
class KFCloudHTTPService final : public MVCloudService {
public:
    using Response = KFCloudHTTPResponse;
    using Headers = KFCloudHTTPTransport::Headers;

    // The keyring item of the tokens (service, account).
    static inline const QString KeyringService = QStringLiteral("Keyloft Cloud");
    static inline const QString KeyringAccount = QStringLiteral("Keyloft Cloud Authorization");

    // `store` holds the tokens; null uses the desktop keyring (the Secret Service).
    explicit KFCloudHTTPService(CloudServerConfiguration configuration, std::shared_ptr<SecretStore> store = {});
    ~KFCloudHTTPService() override;

    // Makes the service for the shared sync state's server the session client's cloud
    // service and loads its authorisation from the keyring; with no server configured the
    // session client keeps the one that answers "cannot be reached".
    static std::shared_ptr<KFCloudHTTPService> installForConfiguredServer();

    QUrl baseURL() const { return m_transport.baseURL(); }
    void setRequestTimeoutMs(int ms) { m_transport.setRequestTimeoutMs(ms); }
    int requestTimeoutMs() const { return m_transport.requestTimeoutMs(); }
    // The caps of JSON answers and of sync files.
    void setMaxJsonBytes(qint64 bytes) { m_transport.setMaxJsonBytes(bytes); }
    void setMaxFileBytes(qint64 bytes) { m_transport.setMaxFileBytes(bytes); }
    qint64 maxFileBytes() const { return m_transport.maxFileBytes(); }

    // Reads the tokens from the keyring; `authorized` tells whether there were any. Blocks.
    bool loadAuthorization();
    QString userId() const;
    QString accountName() const;

    // One request, blocking the calling thread (never the network thread). `path` starts
    // with "/". `authorized` adds the bearer token and refreshes it once on a 401.
    Response send(const QByteArray& verb, const QString& path, const QByteArray& body = {},
                  const QByteArray& contentType = {}, bool authorized = true, const Headers& headers = {},
                  qint64 maxBytes = 0);
    // The same with a JSON body and a JSON object answer whose shape `check` accepts.
    Response sendJson(const QByteArray& verb, const QString& path, const QJsonObject& body, bool authorized,
                      QJsonObject* answer, bool (*check)(const QJsonObject&) = nullptr);

    void getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(const KFSignInCredentials& credentials,
                                                                       ResultHandler result) override;
    void sendMagicLinkForEmail(const QString& email, ResultHandler result) override;
    void createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user, ResultHandler result) override;
    void doesAccountExistForEmail(const QString& email, ResultHandler result) override;
    void requestProfile(ProfileHandler result) override;
    void discardAuthorizationWithCompletion(ErrorHandler completion) override;
    void checkAuthorization(StatusHandler completion) override;
    void requestDeleteUserData(ResultHandler result) override;
    void checkForNewChangesetsWithCompletion(ChangesetCheckHandler completion) override;
    bool isAuthorized() const override;

    // The same sign-in, blocking.
    MVSessionClientResult signIn(const KFSignInCredentials& credentials);
    MVCloudChangesetCheck checkForNewChangesets();

    // Errors of MVSessionClientErrorDomain this client answers with.
    static Error unauthorizedError() { return KFCloudHTTPTransport::unauthorizedError(); }
    static Error invalidCredentialsError() { return KFCloudHTTPTransport::invalidCredentialsError(); }
    static Error serverError(int status) { return KFCloudHTTPTransport::serverError(status); }
    static Error timedOutError() { return KFCloudHTTPTransport::timedOutError(); }
    static Error badResponseError() { return KFCloudHTTPTransport::badResponseError(); }
    static Error redirectError() { return KFCloudHTTPTransport::redirectError(); }
    static Error refusedError(int status, const QString& message) {
        return KFCloudHTTPTransport::refusedError(status, message);
    }

private:
    bool refreshTokens(const QByteArray& usedAccess);
    bool acceptTokens(const QJsonObject& answer, bool announce);
    void dropAuthorization(bool announce);
    void async(std::function<void()> work);

    // The tokens go after the network thread has stopped.
    KFCloudTokenKeeper m_tokens;
    KFCloudHTTPTransport m_transport;
    std::mutex m_refreshMutex;
    QThreadPool m_workers;
};
