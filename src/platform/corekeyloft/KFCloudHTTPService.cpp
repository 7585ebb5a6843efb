#include "platform/corekeyloft/KFCloudHTTPService.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/bioauth/SecretStore.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>

#include <chrono>
#include <cmath>
#include <condition_variable>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("KFCloudHTTPService", text);
}

enum CloudErrorCode {
    ErrorUnauthorized = 22,
    ErrorServer = 23,
    ErrorTimedOut = 24,
    ErrorBadResponse = 25,
    ErrorRefused = 26,
    ErrorRedirect = 27,
    ErrorInvalidCredentials = 28,
    ErrorUntrustedServer = 29,
};

Error cloudError(int code, const char* description, const QString& reason) {
    return Error(MVSessionClientErrorDomain, code, tr(description), reason);
}

// Waits for one answer given on another thread.
template <typename T> struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    T value{};

    void give(T v) {
        {
            std::lock_guard lock(mutex);
            if (done)
                return;
            value = std::move(v);
            done = true;
        }
        cv.notify_all();
    }
    bool wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, timeout, [this] { return done; });
    }
};

QJsonObject parseObject(const QByteArray& body, bool* ok) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    *ok = parseError.error == QJsonParseError::NoError && document.isObject();
    return *ok ? document.object() : QJsonObject();
}

bool isNonEmptyString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() && !value.toString().isEmpty() && value.toString().size() <= 4096;
}

bool isOptionalString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().size() <= 1024);
}

bool tokenShape(const QJsonObject& o) {
    return isNonEmptyString(o, "access_token") && isNonEmptyString(o, "refresh_token") &&
           isOptionalString(o, "user_id") && isOptionalString(o, "name");
}

bool profileShape(const QJsonObject& o) {
    return isNonEmptyString(o, "name") && isNonEmptyString(o, "user_id");
}

bool existsShape(const QJsonObject& o) {
    return o.value(QLatin1String("exists")).isBool();
}

bool hwmShape(const QJsonObject& o) {
    const QJsonValue value = o.value(QLatin1String("hwm"));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return number >= 0 && number <= 9007199254740991.0 && std::floor(number) == number;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

bool KFCloudHTTPService::Response::retryable() const {
    return error.domain() == MVSessionClientErrorDomain &&
           (error.code() == ErrorServer || error.code() == ErrorTimedOut ||
            error.code() == MVSessionClientErrorServiceUnreachable);
}

Error KFCloudHTTPService::unauthorizedError() {
    return cloudError(ErrorUnauthorized, "Your Keyloft Cloud sign-in has expired.",
                      tr("Please sign in to Keyloft Cloud again to keep syncing."));
}

Error KFCloudHTTPService::invalidCredentialsError() {
    return cloudError(ErrorInvalidCredentials, "The e-mail address or password is incorrect.",
                      tr("Check them and try again, or use a sign-in link sent by e-mail."));
}

Error KFCloudHTTPService::serverError(int status) {
    return cloudError(ErrorServer, "Keyloft Cloud is not available right now.",
                      tr("The server answered with an error (%1). Keyloft will try again later.").arg(status));
}

Error KFCloudHTTPService::timedOutError() {
    return cloudError(ErrorTimedOut, "Keyloft Cloud did not answer in time.",
                      tr("Check your internet connection. Keyloft will try again later."));
}

Error KFCloudHTTPService::badResponseError() {
    return cloudError(ErrorBadResponse, "Keyloft Cloud sent an answer Keyloft cannot read.",
                      tr("The answer was malformed or too large and was refused. Nothing was changed."));
}

Error KFCloudHTTPService::redirectError() {
    return cloudError(ErrorRedirect, "Keyloft Cloud sent Keyloft to another address.",
                      tr("The redirect was not followed, so your sign-in stayed private."));
}

Error KFCloudHTTPService::refusedError(int status, const QString& message) {
    const QString reason =
        message.isEmpty() ? tr("The server refused the request (%1).").arg(status) : message.left(200);
    return cloudError(ErrorRefused, "Keyloft Cloud refused the request.", reason);
}

KFCloudHTTPService::KFCloudHTTPService(CloudServerConfiguration configuration, std::shared_ptr<SecretStore> store)
    : m_base(configuration.URLComponentsWithServerType(0)),
      m_store(store ? std::move(store) : std::make_shared<SecretServiceStore>(KeyringService)) {
    m_workers.setMaxThreadCount(4);
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Keyloft Cloud network"));
    m_thread->start();
    m_nam = new QNetworkAccessManager;
    m_nam->moveToThread(m_thread);
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

KFCloudHTTPService::~KFCloudHTTPService() {
    m_workers.waitForDone();
    QMetaObject::invokeMethod(
        m_nam, [nam = m_nam] { delete nam; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    std::lock_guard lock(m_mutex);
    wipeBytes(m_tokens.access);
    wipeBytes(m_tokens.refresh);
}

std::shared_ptr<KFCloudHTTPService> KFCloudHTTPService::installForConfiguredServer() {
    const CloudServerConfiguration configuration = KeyloftSyncState::sharedState().serverConfiguration();
    if (!configuration.isConfigured())
        return nullptr;
    auto service = std::make_shared<KFCloudHTTPService>(configuration);
    if (!MVSession::sharedSession().sessionClient().setCloudServiceIfDefault(service))
        return nullptr;
    // The keyring is asked only when the cloud is the chosen service (asking may prompt to
    // unlock the keyring); otherwise a sign-in authorises the client when it is needed.
    if (UserDefaults::standard().stringForKey(QStringLiteral("OLSyncTypePreferenceKey")) !=
        QLatin1String("OLSyncTypeMorvane"))
        return service;
    std::weak_ptr<KFCloudHTTPService> weak = service;
    service->async([weak] {
        if (const auto self = weak.lock(); self && self->loadAuthorization()) {
            KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusReady());
            NotificationCenter::defaultCenter().post(MVSessionClientAuthorizedNotification);
        }
    });
    return service;
}

void KFCloudHTTPService::async(std::function<void()> work) {
    m_workers.start(std::move(work));
}

KFCloudHTTPService::Tokens KFCloudHTTPService::tokens() const {
    std::lock_guard lock(m_mutex);
    return m_tokens;
}

bool KFCloudHTTPService::isAuthorized() const {
    std::lock_guard lock(m_mutex);
    return !m_tokens.isEmpty();
}

QString KFCloudHTTPService::userId() const {
    std::lock_guard lock(m_mutex);
    return m_tokens.userId;
}

QString KFCloudHTTPService::accountName() const {
    std::lock_guard lock(m_mutex);
    return m_tokens.name;
}

bool KFCloudHTTPService::loadAuthorization() {
    auto waiter = std::make_shared<Waiter<QByteArray>>();
    std::shared_ptr<SecretStore> store = m_store;
    QMetaObject::invokeMethod(m_nam, [store, waiter] {
        store->readSecret(KeyringAccount, [waiter](int status, SecureBytes secret) {
            QByteArray data;
            if (status == 0 && !secret.isEmpty())
                data = QByteArray(reinterpret_cast<const char*>(secret.data()), qsizetype(secret.size()));
            waiter->give(data);
        });
    });
    if (!waiter->wait(std::chrono::seconds(15)))
        return false;
    bool ok = false;
    const QJsonObject object = parseObject(waiter->value, &ok);
    wipeBytes(waiter->value);
    if (!ok || !isNonEmptyString(object, "refresh"))
        return false;
    std::lock_guard lock(m_mutex);
    m_tokens.access = object.value(QLatin1String("access")).toString().toUtf8();
    m_tokens.refresh = object.value(QLatin1String("refresh")).toString().toUtf8();
    m_tokens.userId = object.value(QLatin1String("user_id")).toString();
    m_tokens.name = object.value(QLatin1String("name")).toString();
    return true;
}

bool KFCloudHTTPService::storeTokens(const Tokens& tokens) {
    QJsonObject object{{QStringLiteral("access"), QString::fromUtf8(tokens.access)},
                       {QStringLiteral("refresh"), QString::fromUtf8(tokens.refresh)},
                       {QStringLiteral("user_id"), tokens.userId},
                       {QStringLiteral("name"), tokens.name}};
    QByteArray data = compact(object);
    auto secret = std::make_shared<SecureBytes>(data.constData(), std::size_t(data.size()));
    wipeBytes(data);
    auto waiter = std::make_shared<Waiter<int>>();
    std::shared_ptr<SecretStore> store = m_store;
    QMetaObject::invokeMethod(m_nam, [store, waiter, secret] {
        store->writeSecret(KeyringAccount, *secret, [waiter](int status) { waiter->give(status); });
    });
    const bool ok = waiter->wait(std::chrono::seconds(15)) && waiter->value == 0;
    if (!ok)
        qCWarning(lcCore) << "The Keyloft Cloud authorization could not be kept in the keyring";
    return ok;
}

void KFCloudHTTPService::removeStoredTokens() {
    auto waiter = std::make_shared<Waiter<int>>();
    std::shared_ptr<SecretStore> store = m_store;
    QMetaObject::invokeMethod(m_nam, [store, waiter] {
        store->deleteSecret(KeyringAccount, [waiter](int status) { waiter->give(status); });
    });
    waiter->wait(std::chrono::seconds(15));
}

bool KFCloudHTTPService::acceptTokens(const QJsonObject& answer, bool announce) {
    if (!tokenShape(answer))
        return false;
    Tokens fresh;
    fresh.access = answer.value(QLatin1String("access_token")).toString().toUtf8();
    fresh.refresh = answer.value(QLatin1String("refresh_token")).toString().toUtf8();
    {
        std::lock_guard lock(m_mutex);
        fresh.userId = answer.contains(QLatin1String("user_id")) ? answer.value(QLatin1String("user_id")).toString()
                                                                 : m_tokens.userId;
        fresh.name =
            answer.contains(QLatin1String("name")) ? answer.value(QLatin1String("name")).toString() : m_tokens.name;
        wipeBytes(m_tokens.access);
        wipeBytes(m_tokens.refresh);
        m_tokens = fresh;
    }
    storeTokens(fresh);
    wipeBytes(fresh.access);
    wipeBytes(fresh.refresh);
    if (announce) {
        // Signed in again: the sync that halted for the expired sign-in may go on.
        MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
        const Error halted = configuration.haltingError();
        if (halted.domain() == MVSessionClientErrorDomain && halted.code() == ErrorUnauthorized)
            configuration.clearHaltingErrorAndRemoveFromUserDefaults();
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusReady());
        NotificationCenter::defaultCenter().post(MVSessionClientAuthorizedNotification);
    }
    return true;
}

void KFCloudHTTPService::dropAuthorization(bool announce) {
    bool had = false;
    {
        std::lock_guard lock(m_mutex);
        had = !m_tokens.isEmpty();
        wipeBytes(m_tokens.access);
        wipeBytes(m_tokens.refresh);
        m_tokens = {};
    }
    removeStoredTokens();
    if (announce && had) {
        qCInfo(lcCore) << "Keyloft Cloud refused the authorization; it was dropped";
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
        NotificationCenter::defaultCenter().post(MVSessionClientDeauthorizedNotification);
    }
}

KFCloudHTTPService::Response KFCloudHTTPService::transfer(const QByteArray& verb, const QString& path,
                                                          const QByteArray& body, const QByteArray& contentType,
                                                          const QByteArray& bearer, const Headers& headers,
                                                          qint64 maxBytes) {
    QUrl url = m_base;
    url.setPath(path);
    const int timeout = m_timeoutMs;
    const qint64 cap = maxBytes > 0 ? maxBytes : m_maxJson.load();
    auto waiter = std::make_shared<Waiter<Response>>();
    QNetworkAccessManager* nam = m_nam;
    QByteArray auth = bearer.isEmpty() ? QByteArray() : QByteArrayLiteral("Bearer ") + bearer;
    QMetaObject::invokeMethod(nam, [=, payload = QByteArray(body)]() mutable {
        QNetworkRequest request(url);
        request.setTransferTimeout(timeout);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setMaximumRedirectsAllowed(3);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(ssl);
        request.setRawHeader("Accept", "application/json, application/octet-stream");
        if (!contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        if (!auth.isEmpty())
            request.setRawHeader("Authorization", auth);
        wipeBytes(auth);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply* reply = nam->sendCustomRequest(request, verb, payload);
        wipeBytes(payload); // this copy may hold a password; the reply keeps its own
        auto buffer = std::make_shared<QByteArray>();
        auto oversized = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, buffer, oversized, cap] {
            if (*oversized)
                return;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (declared > cap || buffer->size() + reply->bytesAvailable() > cap) {
                *oversized = true;
                reply->abort();
                return;
            }
            buffer->append(reply->readAll());
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, buffer, oversized, cap, waiter] {
            Response response;
            response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!*oversized && reply->isOpen()) {
                if (buffer->size() + reply->bytesAvailable() > cap)
                    *oversized = true;
                else
                    buffer->append(reply->readAll());
            }
            const QNetworkReply::NetworkError failure = reply->error();
            if (*oversized) {
                response.error = badResponseError();
            } else if (failure == QNetworkReply::InsecureRedirectError ||
                       failure == QNetworkReply::TooManyRedirectsError ||
                       (response.status >= 300 && response.status < 400)) {
                response.error = redirectError();
            } else if (failure == QNetworkReply::SslHandshakeFailedError) {
                response.error = cloudError(ErrorUntrustedServer, "The Keyloft Cloud server could not be verified.",
                                            tr("Its certificate is not trusted, so nothing was sent."));
            } else if (response.status == 0 &&
                       (failure == QNetworkReply::OperationCanceledError || failure == QNetworkReply::TimeoutError)) {
                response.error = timedOutError();
            } else if (response.status == 0) {
                response.error = MVSessionClient::serviceUnreachableError();
            } else if (response.status == 401) {
                response.error = unauthorizedError();
            } else if (response.status >= 500) {
                response.error = serverError(response.status);
            } else if (response.status >= 400) {
                bool ok = false;
                const QJsonObject answer = parseObject(*buffer, &ok);
                response.error = refusedError(response.status, answer.value(QLatin1String("message")).toString());
            }
            if (!response.error)
                response.body = *buffer;
            wipeBytes(*buffer);
            reply->deleteLater();
            waiter->give(std::move(response));
        });
    });
    if (!waiter->wait(std::chrono::milliseconds(timeout) + std::chrono::seconds(10))) {
        Response late;
        late.error = timedOutError();
        return late;
    }
    return std::move(waiter->value);
}

bool KFCloudHTTPService::refreshTokens(const QByteArray& usedAccess) {
    std::lock_guard serial(m_refreshMutex);
    const Tokens current = tokens();
    if (current.access != usedAccess && !current.access.isEmpty())
        return true; // another request refreshed it meanwhile
    if (current.refresh.isEmpty())
        return false;
    QByteArray body = compact(QJsonObject{{QStringLiteral("grant"), QStringLiteral("refresh")},
                                          {QStringLiteral("refresh_token"), QString::fromUtf8(current.refresh)}});
    const Response response = transfer("POST", QStringLiteral("/v1/auth/token"), body, "application/json", {}, {}, 0);
    wipeBytes(body);
    if (response.status == 400 || response.status == 401) {
        dropAuthorization(true);
        return false;
    }
    if (response.error)
        return false;
    bool ok = false;
    const QJsonObject answer = parseObject(response.body, &ok);
    return ok && acceptTokens(answer, false);
}

KFCloudHTTPService::Response KFCloudHTTPService::send(const QByteArray& verb, const QString& path,
                                                      const QByteArray& body, const QByteArray& contentType,
                                                      bool authorized, const Headers& headers, qint64 maxBytes) {
    if (!authorized)
        return transfer(verb, path, body, contentType, {}, headers, maxBytes);
    Tokens current = tokens();
    if (current.isEmpty()) {
        Response none;
        none.error = unauthorizedError();
        return none;
    }
    Response response = transfer(verb, path, body, contentType, current.access, headers, maxBytes);
    if (response.status != 401)
        return response;
    if (!refreshTokens(current.access)) {
        if (!isAuthorized())
            response.error = unauthorizedError();
        return response;
    }
    current = tokens();
    response = transfer(verb, path, body, contentType, current.access, headers, maxBytes);
    if (response.status == 401)
        dropAuthorization(true); // a fresh token refused: the account no longer lets us in
    return response;
}

KFCloudHTTPService::Response KFCloudHTTPService::sendJson(const QByteArray& verb, const QString& path,
                                                          const QJsonObject& body, bool authorized, QJsonObject* answer,
                                                          bool (*check)(const QJsonObject&)) {
    QByteArray data = body.isEmpty() ? QByteArray() : compact(body);
    Response response =
        send(verb, path, data, data.isEmpty() ? QByteArray() : QByteArray("application/json"), authorized);
    wipeBytes(data);
    if (response.error || !answer)
        return response;
    bool ok = false;
    *answer = parseObject(response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body, &ok);
    if (!ok || (check && !check(*answer))) {
        *answer = {};
        response.error = badResponseError();
    }
    return response;
}

MVSessionClientResult KFCloudHTTPService::signIn(const KFSignInCredentials& credentials) {
    QJsonObject body;
    if (credentials.hasToken()) {
        body = {{QStringLiteral("grant"), QStringLiteral("magic_link")}, {QStringLiteral("token"), credentials.token}};
    } else if (!credentials.username.isEmpty() && !credentials.password.isEmpty()) {
        body = {{QStringLiteral("grant"), QStringLiteral("password")},
                {QStringLiteral("email"), credentials.username},
                {QStringLiteral("password"), credentials.password}};
    } else {
        return {false, invalidCredentialsError()};
    }
    QJsonObject answer;
    const Response response = sendJson("POST", QStringLiteral("/v1/auth/token"), body, false, &answer, tokenShape);
    if (response.status == 400 || response.status == 401)
        return {false, invalidCredentialsError()};
    if (response.error)
        return {false, response.error};
    if (!acceptTokens(answer, true))
        return {false, badResponseError()};
    return {true, {}};
}

void KFCloudHTTPService::getAccessTokenAutomatingAuthorizationCodeFlowUsingCredentials(
    const KFSignInCredentials& credentials, ResultHandler result) {
    async([this, credentials, result] {
        const MVSessionClientResult outcome = signIn(credentials);
        if (result)
            result(outcome);
    });
}

void KFCloudHTTPService::sendMagicLinkForEmail(const QString& email, ResultHandler result) {
    async([this, email, result] {
        const Response response =
            sendJson("POST", QStringLiteral("/v1/auth/magic-link"), {{QStringLiteral("email"), email}}, false, nullptr);
        if (result)
            result({!response.error, response.error});
    });
}

void KFCloudHTTPService::createUserAccountForKeyloftCloudUser(const MVKeyloftCloudUser& user, ResultHandler result) {
    async([this, user, result] {
        const QJsonObject body{{QStringLiteral("email"), user.email},
                               {QStringLiteral("password"), user.password},
                               {QStringLiteral("first_name"), user.firstName},
                               {QStringLiteral("last_name"), user.lastName},
                               {QStringLiteral("hostname"), user.hostname}};
        QJsonObject answer;
        Response response = sendJson("POST", QStringLiteral("/v1/accounts"), body, false, &answer, tokenShape);
        if (response.status == 409)
            response.error = refusedError(409, tr("An account already exists for this e-mail address."));
        else if (!response.error && !acceptTokens(answer, true))
            response.error = badResponseError();
        if (result)
            result({!response.error, response.error});
    });
}

void KFCloudHTTPService::doesAccountExistForEmail(const QString& email, ResultHandler result) {
    async([this, email, result] {
        QJsonObject answer;
        const Response response = sendJson("POST", QStringLiteral("/v1/accounts/lookup"),
                                           {{QStringLiteral("email"), email}}, false, &answer, existsShape);
        if (!result)
            return;
        if (response.error)
            result({false, response.error});
        else
            result({answer.value(QLatin1String("exists")).toBool(), {}});
    });
}

void KFCloudHTTPService::requestProfile(ProfileHandler result) {
    async([this, result] {
        QJsonObject answer;
        const Response response = sendJson("GET", QStringLiteral("/v1/profile"), {}, true, &answer, profileShape);
        if (response.error) {
            if (result)
                result({}, response.error);
            return;
        }
        const QString name = answer.value(QLatin1String("name")).toString();
        const QString user = answer.value(QLatin1String("user_id")).toString();
        {
            std::lock_guard lock(m_mutex);
            m_tokens.name = name;
            m_tokens.userId = user;
        }
        if (result)
            result({{QString::fromLatin1(MVSessionClientProfileNameKey), name},
                    {QString::fromLatin1(MVSessionClientProfileUserIdKey), user}},
                   {});
    });
}

void KFCloudHTTPService::discardAuthorizationWithCompletion(ErrorHandler completion) {
    async([this, completion] {
        const Tokens current = tokens();
        if (!current.access.isEmpty()) {
            const Response response =
                transfer("POST", QStringLiteral("/v1/auth/revoke"), {}, {}, current.access, {}, 0);
            if (response.error)
                qCInfo(lcCore).noquote() << "The server did not confirm the sign-out:" << response.error.toString();
        }
        // Signed out on this device whatever the server answered.
        dropAuthorization(false);
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
        if (completion)
            completion({});
    });
}

void KFCloudHTTPService::checkAuthorization(StatusHandler completion) {
    async([this, completion] {
        if (!isAuthorized()) {
            if (completion)
                completion(1, unauthorizedError());
            return;
        }
        const Response response = send("GET", QStringLiteral("/v1/auth/check"));
        if (!completion)
            return;
        if (!response.error)
            completion(0, {});
        else
            completion(isAuthorized() ? 2 : 1, response.error);
    });
}

void KFCloudHTTPService::requestDeleteUserData(ResultHandler result) {
    async([this, result] {
        const Response response = send("DELETE", QStringLiteral("/v1/sync/data"));
        if (result)
            result({!response.error, response.error});
    });
}

MVCloudChangesetCheck KFCloudHTTPService::checkForNewChangesets() {
    QJsonObject answer;
    const Response response = sendJson("GET", QStringLiteral("/v1/sync/hwm"), {}, true, &answer, hwmShape);
    if (response.error)
        return {false, 0, response.error};
    return {true, qint64(answer.value(QLatin1String("hwm")).toDouble()), {}};
}

void KFCloudHTTPService::checkForNewChangesetsWithCompletion(ChangesetCheckHandler completion) {
    async([this, completion] {
        const MVCloudChangesetCheck check = checkForNewChangesets();
        if (completion)
            completion(check);
    });
}
