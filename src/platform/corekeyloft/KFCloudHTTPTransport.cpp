/*
 * Turns one HTTP request into a blocking call. transfer() hands the request to a network thread
 * that owns the access manager, then waits on a shared waiter until the finished handler there
 * gives it a response. The handlers collect the body up to a cap and map the outcome to one of the
 * error builders, so callers see a status, a body or an error and no Qt network types. The
 * destructor takes the thread down again, so no transfer may be under way by then.
 */
#include "platform/corekeyloft/KFCloudHTTPTransport.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/MVSessionClient.h"
#include "platform/foundation/SecureBytes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>

#include <memory>

namespace {

// The client's texts keep the client's translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("KFCloudHTTPService", text);
}

// Translates the description itself but takes the reason ready to show, since that may be the
// server's own text.
Error cloudError(int code, const char* description, const QString& reason) {
    return Error(MVSessionClientErrorDomain, code, tr(description), reason);
}

} // namespace

// True for failures that may pass by themselves: a 503, a timeout or an unreachable server. A 404,
// a bad answer or an expired sign-in would only fail the same way again.
bool KFCloudHTTPResponse::retryable() const {
    return error.domain() == MVSessionClientErrorDomain &&
           (error.code() == KFCloudHTTPTransport::ErrorServer || error.code() == KFCloudHTTPTransport::ErrorTimedOut ||
            error.code() == MVSessionClientErrorServiceUnreachable);
}

Error KFCloudHTTPTransport::unauthorizedError() {
    return cloudError(ErrorUnauthorized, "Your Keyloft Cloud sign-in has expired.",
                      tr("Please sign in to Keyloft Cloud again to keep syncing."));
}

Error KFCloudHTTPTransport::invalidCredentialsError() {
    return cloudError(ErrorInvalidCredentials, "The e-mail address or password is incorrect.",
                      tr("Check them and try again, or use a sign-in link sent by e-mail."));
}

Error KFCloudHTTPTransport::serverError(int status) {
    return cloudError(ErrorServer, "Keyloft Cloud is not available right now.",
                      tr("The server answered with an error (%1). Keyloft will try again later.").arg(status));
}

Error KFCloudHTTPTransport::timedOutError() {
    return cloudError(ErrorTimedOut, "Keyloft Cloud did not answer in time.",
                      tr("Check your internet connection. Keyloft will try again later."));
}

Error KFCloudHTTPTransport::badResponseError() {
    return cloudError(ErrorBadResponse, "Keyloft Cloud sent an answer Keyloft cannot read.",
                      tr("The answer was malformed or too large and was refused. Nothing was changed."));
}

Error KFCloudHTTPTransport::redirectError() {
    return cloudError(ErrorRedirect, "Keyloft Cloud sent Keyloft to another address.",
                      tr("The redirect was not followed, so your sign-in stayed private."));
}

Error KFCloudHTTPTransport::refusedError(int status, const QString& message) {
    // The server's message is cut to 200 characters, as it may be of any length up to the body
    // cap. Without one, a 404 reads "The server refused the request (404)."
    const QString reason =
        message.isEmpty() ? tr("The server refused the request (%1).").arg(status) : message.left(200);
    return cloudError(ErrorRefused, "Keyloft Cloud refused the request.", reason);
}

Error KFCloudHTTPTransport::untrustedServerError() {
    return cloudError(ErrorUntrustedServer, "The Keyloft Cloud server could not be verified.",
                      tr("Its certificate is not trusted, so nothing was sent."));
}

QJsonObject KFCloudHTTPTransport::parseObject(const QByteArray& body, bool* ok) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    *ok = parseError.error == QJsonParseError::NoError && document.isObject();
    return *ok ? document.object() : QJsonObject();
}

// The limit of 4096 characters keeps an oversized value from being accepted as a token or a name.
bool KFCloudHTTPTransport::isNonEmptyString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() && !value.toString().isEmpty() && value.toString().size() <= 4096;
}

KFCloudHTTPTransport::KFCloudHTTPTransport(QUrl base) : m_base(std::move(base)) {
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("Keyloft Cloud network"));
    m_thread->start();
    m_nam = new QNetworkAccessManager;
    // Replies belong to the manager's thread, so this move is what makes their handlers run there
    // and not on the thread that built the transport.
    m_nam->moveToThread(m_thread);
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

KFCloudHTTPTransport::~KFCloudHTTPTransport() {
    // The manager must be deleted on its own thread while the event loop still runs, hence before
    // quit(). The call blocks until that is done, so destroying the transport from the network
    // thread would deadlock.
    QMetaObject::invokeMethod(
        m_nam, [nam = m_nam] { delete nam; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// Queued when called from another thread; on the network thread itself the work runs at once.
void KFCloudHTTPTransport::post(std::function<void()> work) {
    QMetaObject::invokeMethod(m_nam, std::move(work));
}

KFCloudHTTPResponse KFCloudHTTPTransport::transfer(const QByteArray& verb, const QString& path, const QByteArray& body,
                                                   const QByteArray& contentType, const QByteArray& bearer,
                                                   const Headers& headers, qint64 maxBytes) {
    QUrl url = m_base;
    // Replaces any path of the base address, so `path` has to be the full path on the server.
    url.setPath(path);
    const int timeout = m_timeoutMs;
    // Zero or less selects the cap for JSON answers; file transfers pass their own.
    const qint64 cap = maxBytes > 0 ? maxBytes : m_maxJson.load();
    // Shared by the caller and the finished handler, because the caller may give up first and the
    // handler still needs a live object to give its response to.
    auto waiter = std::make_shared<KFCloudWaiter<KFCloudHTTPResponse>>();
    QNetworkAccessManager* nam = m_nam;
    QByteArray auth = bearer.isEmpty() ? QByteArray() : QByteArrayLiteral("Bearer ") + bearer;
    // Everything is captured by value, since this may run after the caller has gone. Called from
    // the network thread, transfer() would block the very loop that has to deliver the reply.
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
        // Set last, so a header given by the caller replaces one of the same name set above.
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
            // With a cap of 1000, a declared length of 5000 stops the transfer at once. If no
            // length is declared it reads as 0, and the running count decides: 800 held plus 300
            // waiting is 1100, too much.
            if (declared > cap || buffer->size() + reply->bytesAvailable() > cap) {
                *oversized = true;
                // The flag is set before this because abort() makes the reply emit finished(), and
                // that handler reads the flag.
                reply->abort();
                return;
            }
            buffer->append(reply->readAll());
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, buffer, oversized, cap, waiter] {
            KFCloudHTTPResponse response;
            response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // Bytes may still be waiting that readyRead did not hand over, and they count towards
            // the cap too. An aborted reply is closed and has nothing to read.
            if (!*oversized && reply->isOpen()) {
                if (buffer->size() + reply->bytesAvailable() > cap)
                    *oversized = true;
                else
                    buffer->append(reply->readAll());
            }
            const QNetworkReply::NetworkError failure = reply->error();
            // Tested first so that the size decides whatever the status: a 503 with a body over
            // the cap is a bad response, which is not retryable, and not a server error.
            if (*oversized) {
                response.error = badResponseError();
            } else if (failure == QNetworkReply::InsecureRedirectError ||
                       failure == QNetworkReply::TooManyRedirectsError ||
                       (response.status >= 300 && response.status < 400)) {
                response.error = redirectError();
            } else if (failure == QNetworkReply::SslHandshakeFailedError) {
                response.error = untrustedServerError();
            } else if (response.status == 0 &&
                       (failure == QNetworkReply::OperationCanceledError || failure == QNetworkReply::TimeoutError)) {
                // The transfer timeout cancels a stalled request, so a cancellation with no HTTP
                // status is reported as a timeout.
                response.error = timedOutError();
            } else if (response.status == 0) {
                response.error = MVSessionClient::serviceUnreachableError();
            } else if (response.status == 401) {
                response.error = unauthorizedError();
            } else if (response.status >= 500) {
                response.error = serverError(response.status);
            } else if (response.status >= 400) {
                bool ok = false;
                // A body that is not a JSON object gives an empty message, and refusedError() then
                // falls back to its own text.
                const QJsonObject answer = parseObject(*buffer, &ok);
                response.error = refusedError(response.status, answer.value(QLatin1String("message")).toString());
            }
            // The body is passed on only without an error; of a refused request the caller sees
            // just the status and the message.
            if (!response.error)
                response.body = *buffer;
            wipeBytes(*buffer);
            // Deferred because this handler runs inside a signal of the reply.
            reply->deleteLater();
            waiter->give(std::move(response));
        });
    });
    // The network side should time out first and give the more exact error. The ten extra seconds
    // bound the wait if it does not: a timeout of 30000 ms returns after 40 seconds at the latest.
    if (!waiter->wait(std::chrono::milliseconds(timeout) + std::chrono::seconds(10))) {
        KFCloudHTTPResponse late;
        late.error = timedOutError();
        return late;
    }
    return std::move(waiter->value);
}
