#pragma once

#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVCloudService.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

class QNetworkAccessManager;
class QThread;
class SecretStore;

// The Keyloft Cloud client over HTTPS (the API of docs/cloud-api.md). Requests travel on a
// network thread of its own; the asynchronous calls of MVCloudService answer on a worker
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
    struct Response {
        int status = 0;         // the HTTP status; 0 when none arrived
        QByteArray body;        // capped
        Error error;            // set for every failure, with the texts the user sees
        bool retryable() const; // a 5xx, a timeout or no connection: worth trying again later
    };
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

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

    QUrl baseURL() const { return m_base; }
    void setRequestTimeoutMs(int ms) { m_timeoutMs = ms; }
    int requestTimeoutMs() const { return m_timeoutMs; }
    // The caps of JSON answers and of sync files.
    void setMaxJsonBytes(qint64 bytes) { m_maxJson = bytes; }
    void setMaxFileBytes(qint64 bytes) { m_maxFile = bytes; }
    qint64 maxFileBytes() const { return m_maxFile; }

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
    static Error unauthorizedError();
    static Error invalidCredentialsError();
    static Error serverError(int status);
    static Error timedOutError();
    static Error badResponseError();
    static Error redirectError();
    static Error refusedError(int status, const QString& message);

private:
    struct Tokens {
        QByteArray access;
        QByteArray refresh;
        QString userId;
        QString name;
        bool isEmpty() const { return access.isEmpty() && refresh.isEmpty(); }
    };

    Response transfer(const QByteArray& verb, const QString& path, const QByteArray& body,
                      const QByteArray& contentType, const QByteArray& bearer, const Headers& headers, qint64 maxBytes);
    bool refreshTokens(const QByteArray& usedAccess);
    bool acceptTokens(const QJsonObject& answer, bool announce);
    void dropAuthorization(bool announce);
    Tokens tokens() const;
    // Keyring work runs on the network thread (the keyring client needs an event loop).
    bool storeTokens(const Tokens& tokens);
    void removeStoredTokens();
    void async(std::function<void()> work);

    QUrl m_base;
    std::shared_ptr<SecretStore> m_store;
    QThread* m_thread = nullptr;
    QNetworkAccessManager* m_nam = nullptr; // lives on m_thread
    std::atomic<int> m_timeoutMs{30000};
    std::atomic<qint64> m_maxJson{1 << 20};
    std::atomic<qint64> m_maxFile{qint64(512) << 20};
    mutable std::mutex m_mutex;
    std::mutex m_refreshMutex;
    Tokens m_tokens;
    QThreadPool m_workers;
};
