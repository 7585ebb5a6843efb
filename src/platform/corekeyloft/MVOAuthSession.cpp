/*
 * Runs an OAuth 2 sign-in through the user's browser and keeps the resulting tokens usable. The
 * sign-in object opens the loopback listener, asks the session for an authorisation address that
 * carries the listener's port, and opens the browser; the redirect then travels from listener to
 * sign-in to a pool thread, where the code is exchanged. Exchange and refresh share one path that
 * checks the answer, updates the tokens in memory and queues the keyring write. One mutex guards
 * tokens, verifier, state and redirect address; it is released before network requests,
 * configuration reads and callbacks.
 */
#include "platform/corekeyloft/MVOAuthSession.h"

#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/corekeyloft/MVHttpClient.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/foundation/MainThread.h"
#include "platform/bioauth/SecretStore.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/corekeyloft/URLOpener.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QUrlQuery>

#include <openssl/rand.h>

#include <atomic>

namespace {
// Null means that the default keyring store is used. It is atomic because sessions may be used
// from several threads.
std::atomic<SecretStore*> g_store{nullptr};

// 65536 bytes, handed to the HTTP client as the size limit of both the code exchange and the
// refresh.
constexpr qint64 kTokenAnswerLimit = 64 * 1024;

// The result is longer than the byte count: base64 makes 4 characters of 3 bytes, so 48 bytes give
// 64 characters and 16 bytes give 22 once the padding is dropped. The URL alphabet lets the text
// go into a query unchanged.
QString randomText(int bytes) {
    QByteArray raw(bytes, '\0');
    // A verifier or state that could be guessed would defeat its purpose, so the process ends here
    // instead of going on with the zeroed buffer.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1)
        qFatal("no random bytes for a sign-in");
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The hash runs over the verifier's text, not over the random bytes behind it, because the service
// hashes the text it receives later. The 32 hash bytes become 43 characters without padding.
QString challengeFor(const QString& verifier) {
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray formBody(const QList<QPair<QString, QString>>& fields) {
    QUrlQuery query;
    // Values are percent-encoded before they go in because QUrlQuery leaves a plus sign as it is,
    // and a form decoder reads that as a space. "a+b" is therefore sent as "a%2Bb".
    for (const auto& [name, value] : fields)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return query.toString(QUrl::FullyEncoded).toLatin1();
}

// A form POST to the token endpoint (the client secret added where the service has one).
MVHttpResponse postToTokenEndpoint(MVHttpClient& http, const MVOAuthConfiguration& config,
                                   QList<QPair<QString, QString>> fields) {
    // The list was taken by value, so the secret is added to this call's copy and not to the
    // caller's fields.
    if (!config.clientSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), config.clientSecret});
    MVHttpRequest request;
    request.verb = "POST";
    request.url = config.tokenURL;
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}};
    request.body = formBody(fields);
    request.maxBytes = kTokenAnswerLimit;
    return http.send(request);
}

// Codes in use: 1 an answer that does not match or has no code, 2 a failed request to the token
// endpoint, 3 an unusable token answer, 4 an error reported by the service, 5 no listener, 6 no
// browser, 401 a new sign-in is needed.
Error oauthError(int code, const QString& description, const QString& reason = {}) {
    return Error(MVOAuthSession::errorDomain(), code, description, reason);
}
} // namespace

QString MVOAuthSession::errorDomain() {
    return QStringLiteral("MVOAuthSessionErrorDomain");
}

// The pointer is only borrowed, so the store must outlive its use by the sessions. Passing null
// goes back to the default store.
void MVOAuthSession::setSecretStore(SecretStore* store) {
    g_store = store;
}

SecretStore& MVOAuthSession::secretStore() {
    if (SecretStore* store = g_store.load())
        return *store;
    // Built on the first call that finds no other store set, so a test that sets its own store
    // beforehand never creates this one.
    static SecretServiceStore keyring;
    return keyring;
}

MVOAuthSession::MVOAuthSession(std::function<MVOAuthConfiguration()> configuration)
    : m_configuration(std::move(configuration)) {}

MVOAuthSession::~MVOAuthSession() = default;

// The keyring may answer later and the callback uses this session, so the session must still exist
// then. A failed read leaves the tokens in memory as they were and reports false.
void MVOAuthSession::loadTokens(std::function<void(bool)> done) {
    const QString account = m_configuration().keyringAccount;
    secretStore().readSecret(account, [this, done](int status, SecureBytes secret) {
        bool found = false;
        if (status == MVBioAuthStatusSuccess) {
            const QByteArray json(reinterpret_cast<const char*>(secret.data()), qsizetype(secret.size()));
            const QJsonObject tokens = QJsonDocument::fromJson(json).object();
            // The lock ends with this block, before done is called. The mutex is not recursive, so
            // a done that calls isAuthorized would deadlock if it were still held.
            std::lock_guard lock(m_mutex);
            m_access = tokens.value(QStringLiteral("access_token")).toString();
            m_refresh = tokens.value(QStringLiteral("refresh_token")).toString();
            m_expires = QDateTime::fromString(tokens.value(QStringLiteral("expires_at")).toString(), Qt::ISODate);
            found = !m_access.isEmpty() || !m_refresh.isEmpty();
        }
        if (done)
            done(found);
    });
}

// A refresh token alone counts, since refresh can turn it into an access token. True therefore
// does not mean that accessToken is usable right now.
bool MVOAuthSession::isAuthorized() const {
    std::lock_guard lock(m_mutex);
    return !m_access.isEmpty() || !m_refresh.isEmpty();
}

QString MVOAuthSession::accessToken() const {
    std::lock_guard lock(m_mutex);
    return m_access;
}

// An expiry that is not known counts as not expired. With a lifetime of 3600 seconds, this turns
// true 3540 seconds after the token was taken.
bool MVOAuthSession::accessTokenExpired() const {
    std::lock_guard lock(m_mutex);
    // A minute early, so that a token does not run out in the middle of a transfer.
    return m_access.isEmpty() || (m_expires.isValid() && QDateTime::currentDateTimeUtc().addSecs(60) >= m_expires);
}

void MVOAuthSession::storeTokens() {
    QJsonObject tokens;
    {
        // The three values are copied under one lock, so the stored item cannot mix an old access
        // token with a new refresh token. An invalid expiry becomes an empty string, which
        // loadTokens reads back as invalid.
        std::lock_guard lock(m_mutex);
        tokens = {{QStringLiteral("access_token"), m_access},
                  {QStringLiteral("refresh_token"), m_refresh},
                  {QStringLiteral("expires_at"), m_expires.toUTC().toString(Qt::ISODate)}};
    }
    QByteArray json = QJsonDocument(tokens).toJson(QJsonDocument::Compact);
    // The shared pointer keeps the secret alive until the main thread runs the posted write. The
    // plain JSON buffer may be wiped only after this copy is made.
    auto secret = std::make_shared<SecureBytes>(json.constData(), std::size_t(json.size()));
    wipeBytes(json);
    const QString account = m_configuration().keyringAccount;
    MainThread::post([account, secret] {
        secretStore().writeSecret(account, *secret, [](int status) {
            // A failed write is only logged: the tokens in memory go on working until Keyloft
            // ends.
            if (status != MVBioAuthStatusSuccess)
                MVLogger::sharedLogger().addTextToLog(
                    QStringLiteral("The sign-in could not be kept in the keyring (status %1)").arg(status));
        });
    });
}

// Everything is checked before a member changes, so a bad answer leaves the earlier tokens in
// place. The HTTP status serves only for the error text.
bool MVOAuthSession::takeTokenAnswer(const QByteArray& body, int status, bool keepRefresh, Error* error) {
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject())
        return Error::set(
            error,
            oauthError(3, QCoreApplication::translate("MVOAuthSession", "Sign-in failed"),
                       QStringLiteral("The token endpoint's answer (HTTP %1) is not a JSON object").arg(status)));
    const QJsonObject answer = doc.object();
    const QString access = answer.value(QStringLiteral("access_token")).toString();
    const QString type = answer.value(QStringLiteral("token_type")).toString();
    const QJsonValue expiresIn = answer.value(QStringLiteral("expires_in"));
    // A missing token_type is accepted, and "Bearer" matches in any case. A missing expires_in is
    // accepted too, but one sent as a string, such as "3600", fails the whole answer.
    if (access.isEmpty() || (!type.isEmpty() && type.compare(QLatin1String("bearer"), Qt::CaseInsensitive) != 0) ||
        (!expiresIn.isUndefined() && !expiresIn.isDouble()))
        return Error::set(error,
                          oauthError(3, QCoreApplication::translate("MVOAuthSession", "Sign-in failed"),
                                     QStringLiteral("The token endpoint's answer holds no usable bearer token")));
    const QString refresh = answer.value(QStringLiteral("refresh_token")).toString();
    {
        std::lock_guard lock(m_mutex);
        m_access = access;
        // A refresh may be answered without a new refresh token, and the old one then stays valid
        // and must be kept. After a new sign-in keepRefresh is false, so a token left from an
        // earlier sign-in is cleared.
        if (!refresh.isEmpty() || !keepRefresh)
            m_refresh = refresh;
        m_expires = expiresIn.isDouble() && expiresIn.toDouble() > 0
                        ? QDateTime::currentDateTimeUtc().addSecs(qint64(expiresIn.toDouble()))
                        : QDateTime();
    }
    // Must come after the locked block above, because storeTokens takes the same mutex.
    storeTokens();
    return true;
}

// Blocks on the network, using a copy of the refresh token taken under the lock. Rejected and
// Unavailable both leave the stored tokens untouched; it is up to the caller to sign out.
MVOAuthSession::RefreshResult MVOAuthSession::refresh(MVHttpClient& http, Error* error) {
    const MVOAuthConfiguration config = m_configuration();
    QString refreshToken;
    {
        std::lock_guard lock(m_mutex);
        refreshToken = m_refresh;
    }
    if (refreshToken.isEmpty()) {
        Error::set(error, oauthError(401, QCoreApplication::translate("MVOAuthSession", "Sign in again"),
                                     QStringLiteral("The sign-in ran out and cannot be renewed")));
        return Rejected;
    }
    QList<QPair<QString, QString>> fields{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                          {QStringLiteral("refresh_token"), refreshToken},
                                          {QStringLiteral("client_id"), config.clientId}};
    const MVHttpResponse response = postToTokenEndpoint(http, config, fields);
    // A successful status with an unusable body counts as Unavailable, since it does not show that
    // the refresh token was refused.
    if (response.ok())
        return takeTokenAnswer(response.body, response.status, true, error) ? Refreshed : Unavailable;
    // A 401 is a refusal whatever its body says. A 400 is one only with one of the three codes
    // below; a 400 with "invalid_request", for example, falls through to Unavailable, so the user
    // is not sent to sign in again.
    if (response.status == 400 || response.status == 401) {
        const QString code = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("error")).toString();
        if (response.status == 401 || code == QLatin1String("invalid_grant") ||
            code == QLatin1String("invalid_client") || code == QLatin1String("unauthorized_client")) {
            Error::set(error, oauthError(401, QCoreApplication::translate("MVOAuthSession", "Sign in again"),
                                         QStringLiteral("The service no longer accepts this device's sign-in")));
            return Rejected;
        }
    }
    Error::set(error,
               oauthError(2, QCoreApplication::translate("MVOAuthSession", "The service is not reachable"),
                          response.status ? QStringLiteral("The token endpoint answered HTTP %1").arg(response.status)
                                          : response.errorText));
    return Unavailable;
}

// Each call replaces the verifier and state, so only the redirect of the latest address can be
// finished. Challenge and state are copied under the same lock and so belong to the same attempt.
QUrl MVOAuthSession::authorizationURL(const QString& redirectURI) {
    const MVOAuthConfiguration config = m_configuration();
    QString challenge, state;
    {
        std::lock_guard lock(m_mutex);
        m_verifier = randomText(48); // 64 characters of the unreserved set
        m_state = randomText(16);
        // Kept because the code exchange must repeat the redirect address that was sent here.
        m_redirectURI = redirectURI;
        challenge = challengeFor(m_verifier);
        state = m_state;
    }
    QUrl url = config.authorizeURL;
    // Starts from the query already in the configured address, so parameters placed there are
    // kept.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("client_id"), config.clientId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectURI);
    query.addQueryItem(QStringLiteral("code_challenge"), challenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), state);
    if (!config.scope.isEmpty())
        query.addQueryItem(QStringLiteral("scope"), config.scope);
    for (const auto& [name, value] : config.authorizeExtras)
        query.addQueryItem(name, value);
    url.setQuery(query);
    return url;
}

// Blocks on the network. The checks run from state to error to code, so that nothing in the
// redirect is believed before it is tied to this attempt.
bool MVOAuthSession::finishAuthorization(const QUrl& redirect, MVHttpClient& http, Error* error) {
    const MVOAuthConfiguration config = m_configuration();
    const QUrlQuery query(redirect);
    QString verifier, state, redirectURI;
    {
        std::lock_guard lock(m_mutex);
        verifier = m_verifier;
        state = m_state;
        redirectURI = m_redirectURI;
    }
    const QString failed = QCoreApplication::translate("MVOAuthSession", "Sign-in failed");
    // An empty verifier means that no sign-in is pending. It needs its own test, because the state
    // is then empty as well and would equal a missing state parameter.
    if (verifier.isEmpty() || query.queryItemValue(QStringLiteral("state")) != state)
        return Error::set(error, oauthError(1, failed, QStringLiteral("The answer does not belong to this sign-in")));
    if (query.hasQueryItem(QStringLiteral("error"))) {
        const QString reason = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        return Error::set(
            error, oauthError(4, failed, reason.isEmpty() ? query.queryItemValue(QStringLiteral("error")) : reason));
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return Error::set(error, oauthError(1, failed, QStringLiteral("The answer holds no authorisation code")));
    QList<QPair<QString, QString>> fields{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                          {QStringLiteral("code"), code},
                                          {QStringLiteral("client_id"), config.clientId},
                                          {QStringLiteral("code_verifier"), verifier},
                                          {QStringLiteral("redirect_uri"), redirectURI}};
    const MVHttpResponse response = postToTokenEndpoint(http, config, fields);
    {
        // Cleared whether or not the exchange succeeded. A second call with the same redirect then
        // stops at the state check with code 1.
        std::lock_guard lock(m_mutex);
        m_verifier.clear(); // a code is exchanged once
        m_state.clear();
    }
    if (!response.ok())
        return Error::set(error,
                          oauthError(2, failed,
                                     response.status
                                         ? QStringLiteral("The token endpoint answered HTTP %1").arg(response.status)
                                         : response.errorText));
    // No old refresh token is kept here, as this may be a different account.
    return takeTokenAnswer(response.body, response.status, false, error);
}

// The tokens in memory go first, so isAuthorized is false at once, whatever the keyring does. The
// deletion's status is ignored and done runs in either case.
void MVOAuthSession::signOut(std::function<void()> done) {
    {
        std::lock_guard lock(m_mutex);
        m_access.clear();
        m_refresh.clear();
        m_expires = {};
    }
    const QString account = m_configuration().keyringAccount;
    MainThread::run([account, done] {
        secretStore().deleteSecret(account, [done](int) {
            if (done)
                MainThread::run(done);
        });
    });
}

// The loopback listener.

MVOAuthLoopbackListener::MVOAuthLoopbackListener(QObject* parent) : QObject(parent) {}
// Defined here because the header only forward-declares QTcpServer, and the unique_ptr needs the
// full type to delete it.
MVOAuthLoopbackListener::~MVOAuthLoopbackListener() = default;

// Calling it again while listening keeps the same port. Port 0 lets the system pick a free one,
// and binding to LocalHost keeps other machines from connecting.
bool MVOAuthLoopbackListener::listen() {
    if (m_server && m_server->isListening())
        return true;
    m_server = std::make_unique<QTcpServer>();
    connect(m_server.get(), &QTcpServer::newConnection, this, &MVOAuthLoopbackListener::takeConnection);
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString MVOAuthLoopbackListener::redirectURI() const {
    if (!m_server || !m_server->isListening())
        return {};
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_server->serverPort());
}

void MVOAuthLoopbackListener::close() {
    // Called from a socket's own signal too: the server and its sockets go once that is over.
    if (m_server) {
        m_server->close();
        // Ownership is released before the deferred delete, so m_server is null at once:
        // redirectURI turns empty and a later listen builds a new server.
        m_server.release()->deleteLater();
    }
}

void MVOAuthLoopbackListener::takeConnection() {
    while (QTcpSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Taken while the server is listening, because redirectURI would return an empty string
        // once close has run.
        const QString base = redirectURI();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, base] {
            // Only the request line and headers matter; a browser's request is small.
            if (socket->bytesAvailable() > 16 * 1024) {
                socket->abort();
                return;
            }
            // Headers can arrive in several pieces. peek leaves the bytes in the socket, so the
            // next readyRead looks at the request from its start again.
            if (!socket->peek(16 * 1024).contains("\r\n\r\n"))
                return;
            // A line longer than 8 KiB is cut, loses its third part and so ends as a 404.
            const QByteArray line = socket->readLine(8 * 1024).trimmed();
            socket->readAll();
            const QList<QByteArray> parts = line.split(' ');
            const bool get = parts.size() == 3 && parts[0] == "GET" && parts[1].startsWith('/');
            const QUrl url(base.left(base.size() - 1) + QString::fromLatin1(get ? parts[1] : QByteArray("/")));
            // Browsers also ask for things like /favicon.ico. Without a state parameter these get
            // a 404 and the listener goes on waiting.
            const bool redirect = get && QUrlQuery(url).hasQueryItem(QStringLiteral("state"));
            const QByteArray page = redirect ? QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                                                 "<title>Keyloft</title></head><body><p>Keyloft has "
                                                                 "received the answer. You can close this window."
                                                                 "</p></body></html>")
                                             : QByteArrayLiteral("Not found");
            socket->write((redirect ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                          QByteArray("Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                                     "Connection: close\r\nContent-Length: ") +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
            socket->disconnectFromHost();
            if (redirect)
                emit redirectReceived(url);
        });
    }
}

// One sign-in.

MVOAuthSignIn::MVOAuthSignIn(MVOAuthSession* session, int timeoutMs, QObject* parent)
    : QObject(parent), m_session(session), m_timeoutMs(timeoutMs) {
    connect(&m_listener, &MVOAuthLoopbackListener::redirectReceived, this, &MVOAuthSignIn::takeRedirect);
}

MVOAuthSignIn::~MVOAuthSignIn() = default;

QString MVOAuthSignIn::redirectURI() const {
    return m_listener.redirectURI();
}

// The listener has to be open before the address is built, since its port is part of the redirect
// address. On failure the completion is dropped without being called.
bool MVOAuthSignIn::start(URLOpener& opener, Completion completion, Error* error) {
    const QString failed = QCoreApplication::translate("MVOAuthSession", "Sign-in failed");
    if (!m_listener.listen())
        return Error::set(error,
                          oauthError(5, failed, QStringLiteral("No port on 127.0.0.1 for the browser's answer")));
    const QUrl url = m_session->authorizationURL(m_listener.redirectURI());
    if (!MVHttpClient::isSafeURL(url) || !opener.openURL(url)) {
        m_listener.close();
        return Error::set(error, oauthError(6, failed, QStringLiteral("The browser could not be opened")));
    }
    m_completion = std::move(completion);
    m_running = true;
    return true;
}

void MVOAuthSignIn::takeRedirect(const QUrl& url) {
    // A redirect can come from the listener or from the application's own scheme; the first one
    // wins and later ones are ignored. isRunning is already false while the exchange is still
    // going on.
    if (!m_running)
        return;
    m_running = false;
    m_listener.close();
    QPointer<MVOAuthSignIn> self(this);
    // The worker uses this plain pointer, so the session must outlive the exchange. The sign-in
    // object itself may go earlier, as its QPointer is looked at only on the main thread.
    MVOAuthSession* session = m_session;
    const int timeout = m_timeoutMs;
    QThreadPool::globalInstance()->start([self, session, timeout, url] {
        MVHttpClient http(timeout);
        Error error;
        const bool ok = session->finishAuthorization(url, http, &error);
        MainThread::post([self, ok, error] {
            if (!self || !self->m_completion)
                return;
            // Moved out before the call, so the completion may start another sign-in or delete
            // this object.
            Completion completion = std::move(self->m_completion);
            self->m_completion = {};
            completion(ok, error);
        });
    });
}
