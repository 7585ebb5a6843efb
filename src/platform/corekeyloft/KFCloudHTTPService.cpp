/*
 * Carries out the account and sync calls against the cloud server and keeps the app's sign-in
 * state in step with the answers. The asynchronous methods queue a job on a small thread pool; the
 * job blocks on the transport and then calls its handler on that worker thread. sendJson() adds a
 * shape check on top of send(), and send() answers a 401 by calling refreshTokens() and repeating
 * the request once. New tokens go through acceptTokens() and lost ones through
 * dropAuthorization(), which also update the shared sync status and post notifications when asked
 * to announce.
 */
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

#include <cmath>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("KFCloudHTTPService", text);
}

constexpr auto isNonEmptyString = &KFCloudHTTPTransport::isNonEmptyString;

// Absent and null both pass, so a caller may get an empty string for the key; a value of another
// type, or one over 1024 characters, makes the whole answer malformed.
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

// Needs a real JSON boolean: a missing key or the string "true" is refused, so a damaged answer is
// not taken for "no such account".
bool existsShape(const QJsonObject& o) {
    return o.value(QLatin1String("exists")).isBool();
}

bool hwmShape(const QJsonObject& o) {
    const QJsonValue value = o.value(QLatin1String("hwm"));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Whole numbers up to 2^53 - 1 are exact in a double, so the later cast to qint64 loses
    // nothing: 12 passes, 12.5 and -1 are refused.
    return number >= 0 && number <= 9007199254740991.0 && std::floor(number) == number;
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Members are built in the order of their declaration, so the token keeper gets the address of a
// transport that is not constructed yet; its constructor must not call through that pointer.
KFCloudHTTPService::KFCloudHTTPService(CloudServerConfiguration configuration, std::shared_ptr<SecretStore> store)
    : m_tokens(&m_transport, store ? std::move(store) : std::make_shared<SecretServiceStore>(KeyringService)),
      m_transport(configuration.URLComponentsWithServerType(0)) {
    // Each job holds its thread for as long as its request takes, so at most four asynchronous
    // calls are under way and further ones wait in the queue.
    m_workers.setMaxThreadCount(4);
}

KFCloudHTTPService::~KFCloudHTTPService() {
    // Jobs capture a bare `this`, so they have to end while the tokens and the transport still
    // exist. Destruction can therefore take as long as the requests still queued or running.
    m_workers.waitForDone();
}

// Returns null both when no server is configured and when the session client does not take the
// service. A returned service may still be unauthorised, since the keyring is read later on a
// worker.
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
    // Reading the keyring blocks, so it happens off the calling thread; the ready status and the
    // notification follow only if tokens were found.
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

bool KFCloudHTTPService::isAuthorized() const {
    return m_tokens.isAuthorized();
}

QString KFCloudHTTPService::userId() const {
    return m_tokens.userId();
}

QString KFCloudHTTPService::accountName() const {
    return m_tokens.accountName();
}

bool KFCloudHTTPService::loadAuthorization() {
    return m_tokens.load();
}

// Takes the answer of a sign-in, a new account or a refresh. A malformed answer returns false
// before the stored tokens are touched. Sign-ins announce; a refresh does not, because for the
// user nothing has changed.
bool KFCloudHTTPService::acceptTokens(const QJsonObject& answer, bool announce) {
    if (!tokenShape(answer))
        return false;
    m_tokens.accept(answer);
    if (announce) {
        // Signed in again: the sync that halted for the expired sign-in may go on.
        MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
        const Error halted = configuration.haltingError();
        // Only the halt caused by an expired sign-in is lifted here; a sync stopped by any other
        // error stays stopped, as new tokens would not cure it.
        if (halted.domain() == MVSessionClientErrorDomain && halted.code() == KFCloudHTTPTransport::ErrorUnauthorized)
            configuration.clearHaltingErrorAndRemoveFromUserDefaults();
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusReady());
        NotificationCenter::defaultCenter().post(MVSessionClientAuthorizedNotification);
    }
    return true;
}

void KFCloudHTTPService::dropAuthorization(bool announce) {
    const bool had = m_tokens.drop();
    if (announce && had) {
        qCInfo(lcCore) << "Keyloft Cloud refused the authorization; it was dropped";
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
        NotificationCenter::defaultCenter().post(MVSessionClientDeauthorizedNotification);
    }
}

// Returns true when a token other than `usedAccess` is ready for a retry. It calls the transport
// directly, not send(), so a 401 to the refresh itself cannot start another refresh.
bool KFCloudHTTPService::refreshTokens(const QByteArray& usedAccess) {
    std::lock_guard serial(m_refreshMutex);
    const KFCloudTokenKeeper::Tokens current = m_tokens.tokens();
    // Two requests may both get a 401 for token A. The first refreshes it to B under the lock; the
    // second then finds B in place of A and returns without using the refresh token again.
    if (current.access != usedAccess && !current.access.isEmpty())
        return true; // another request refreshed it meanwhile
    if (current.refresh.isEmpty())
        return false;
    QByteArray body = compact(QJsonObject{{QStringLiteral("grant"), QStringLiteral("refresh")},
                                          {QStringLiteral("refresh_token"), QString::fromUtf8(current.refresh)}});
    const Response response =
        m_transport.transfer("POST", QStringLiteral("/v1/auth/token"), body, "application/json", {}, {}, 0);
    wipeBytes(body);
    // Just these two statuses mean that the refresh token was refused. A timeout or a 503 falls
    // through to the check below and keeps the tokens, so a later request can try again.
    if (response.status == 400 || response.status == 401) {
        dropAuthorization(true);
        return false;
    }
    if (response.error)
        return false;
    bool ok = false;
    const QJsonObject answer = KFCloudHTTPTransport::parseObject(response.body, &ok);
    return ok && acceptTokens(answer, false);
}

KFCloudHTTPService::Response KFCloudHTTPService::send(const QByteArray& verb, const QString& path,
                                                      const QByteArray& body, const QByteArray& contentType,
                                                      bool authorized, const Headers& headers, qint64 maxBytes) {
    // Sign-in and account calls take this path: their 401 is about the credentials in the body and
    // must not refresh or drop stored tokens.
    if (!authorized)
        return m_transport.transfer(verb, path, body, contentType, {}, headers, maxBytes);
    KFCloudTokenKeeper::Tokens current = m_tokens.tokens();
    // Without tokens nothing is sent; the caller gets the error with status 0.
    if (current.isEmpty()) {
        Response none;
        none.error = unauthorizedError();
        return none;
    }
    Response response = m_transport.transfer(verb, path, body, contentType, current.access, headers, maxBytes);
    if (response.status != 401)
        return response;
    if (!refreshTokens(current.access)) {
        // The 401 may carry a different error, such as a bad response for a body over the cap.
        // Once the authorisation is gone, the caller is told that instead; if the refresh merely
        // failed, the first answer stands.
        if (!isAuthorized())
            response.error = unauthorizedError();
        return response;
    }
    current = m_tokens.tokens();
    response = m_transport.transfer(verb, path, body, contentType, current.access, headers, maxBytes);
    if (response.status == 401)
        dropAuthorization(true); // a fresh token refused: the account no longer lets us in
    return response;
}

KFCloudHTTPService::Response KFCloudHTTPService::sendJson(const QByteArray& verb, const QString& path,
                                                          const QJsonObject& body, bool authorized, QJsonObject* answer,
                                                          bool (*check)(const QJsonObject&)) {
    // An empty object means no body at all, so GET calls pass {} and send neither content nor a
    // content type.
    QByteArray data = body.isEmpty() ? QByteArray() : compact(body);
    Response response =
        send(verb, path, data, data.isEmpty() ? QByteArray() : QByteArray("application/json"), authorized);
    wipeBytes(data);
    // On an error `*answer` is left as it was. A null `answer` means that only success matters,
    // and the body is not parsed.
    if (response.error || !answer)
        return response;
    // An empty body is read as {}, so it succeeds where no shape is asked for and fails a check
    // that needs a key.
    bool ok = false;
    *answer = KFCloudHTTPTransport::parseObject(response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body, &ok);
    if (!ok || (check && !check(*answer))) {
        *answer = {};
        // The status stays as the server sent it, so a 200 can come back with an error: callers
        // must test `error`, not the status alone.
        response.error = badResponseError();
    }
    return response;
}

// A sign-in link token wins over a username and password given along with it. With neither
// complete, the call fails without a request.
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
    // Must come before the general error test: the transport has already turned a 400 into
    // "refused" and a 401 into "sign-in expired", which would mislead someone who just mistyped a
    // password.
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
        // The transport reports a 409 as a plain refusal, so it is replaced by a text that names
        // the cause. Otherwise the answer holds tokens, and the new user is signed in at once.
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
        // A failed lookup and an unknown address both give false as the first value; only the
        // error tells them apart.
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
        // The keeper is updated even when there is no handler, and before the handler runs, so
        // accountName() and userId() can be asked from inside it.
        m_tokens.setProfile(name, user);
        if (result)
            result({{QString::fromLatin1(MVSessionClientProfileNameKey), name},
                    {QString::fromLatin1(MVSessionClientProfileUserIdKey), user}},
                   {});
    });
}

void KFCloudHTTPService::discardAuthorizationWithCompletion(ErrorHandler completion) {
    async([this, completion] {
        const KFCloudTokenKeeper::Tokens current = m_tokens.tokens();
        if (!current.access.isEmpty()) {
            // Goes straight to the transport, because send() would answer a 401 by fetching fresh
            // tokens in the middle of a sign-out.
            const Response response =
                m_transport.transfer("POST", QStringLiteral("/v1/auth/revoke"), {}, {}, current.access, {}, 0);
            if (response.error)
                qCInfo(lcCore).noquote() << "The server did not confirm the sign-out:" << response.error.toString();
        }
        // Signed out on this device whatever the server answered.
        dropAuthorization(false);
        // The drop was silent, so the status is set here, also when there were no tokens to drop.
        // No deauthorized notification is posted, and the completion gets no error.
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
        if (completion)
            completion({});
    });
}

// Completes with 0 when the server accepts the token, 1 when there is no authorisation (left), and
// 2 when the check failed but the tokens remain, for example after a timeout.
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
    // Zero is a valid mark, so the first value, not the number, tells whether the check worked.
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
