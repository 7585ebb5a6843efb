/*
 * Performs one HTTP exchange and blocks until it ends, by running a private event loop while
 * callbacks on the reply do the work. The callbacks share the locals of `send`: they collect the
 * body in memory or in a file, count its bytes, and set a flag in the result before they abort for
 * size, redirect or cancel. Once the loop has ended, those flags decide the final status and error
 * text.
 */
#include "platform/corekeyloft/MVHttpClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QByteArray MVHttpResponse::header(const QByteArray& name) const {
    // The first match wins, so of a header sent twice only the first value is returned.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    // An absent header and one with an empty value look the same to the caller.
    return {};
}

MVHttpClient::MVHttpClient(int timeoutMs, const std::atomic<bool>* cancel) : m_timeoutMs(timeoutMs), m_cancel(cancel) {}

MVHttpClient::~MVHttpClient() = default;

bool MVHttpClient::isSafeURL(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
}

MVHttpResponse MVHttpClient::send(const MVHttpRequest& wanted) {
    MVHttpResponse out;
    if (!isSafeURL(wanted.url)) {
        out.errorText = QStringLiteral("Refused to send a request to %1 without TLS").arg(wanted.url.host());
        return out;
    }
    // A flag already set ends the call before any connection is opened.
    if (m_cancel && m_cancel->load()) {
        out.canceled = true;
        out.errorText = QStringLiteral("Canceled");
        return out;
    }
    // Made on the first send and kept for later ones. A QNetworkAccessManager belongs to the
    // thread that created it, so one client has to stay on one thread.
    if (!m_nam)
        m_nam = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(wanted.url);
    // With this policy Qt holds each redirect until `redirectAllowed` is emitted, so nothing is
    // followed without the check in the handler below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    request.setTransferTimeout(m_timeoutMs);
    for (const auto& [name, value] : wanted.headers)
        request.setRawHeader(name, value);

    // The reply reads from this device while it sends, so the device has to outlive the reply,
    // which is deleted at the end of this method.
    std::unique_ptr<QIODevice> upload;
    if (!wanted.uploadPath.isEmpty()) {
        auto file = std::make_unique<QFile>(wanted.uploadPath);
        if (!file->open(QIODevice::ReadOnly)) {
            out.errorText = file->errorString();
            return out;
        }
        upload = std::move(file);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(wanted.body);
        buffer->open(QIODevice::ReadOnly);
        upload = std::move(buffer);
    }
    // A POST, PATCH or PUT without content still passes its empty buffer; other verbs without
    // content pass null.
    const bool hasBody = !wanted.uploadPath.isEmpty() || !wanted.body.isEmpty() || wanted.verb == "POST" ||
                         wanted.verb == "PATCH" || wanted.verb == "PUT";
    QNetworkReply* reply = m_nam->sendCustomRequest(request, wanted.verb, hasBody ? upload.get() : nullptr);

    std::unique_ptr<QFile> sink;
    QByteArray received;
    qint64 total = 0;
    QEventLoop loop;
    const QUrl origin = wanted.url;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&, reply](const QUrl& target) {
        const QUrl next = origin.resolved(target);
        if (next.scheme() == origin.scheme() && next.host() == origin.host() && next.port() == origin.port()) {
            emit reply->redirectAllowed();
            return;
        }
        out.redirectRefused = true;
        reply->abort();
    });
    // Refuses by the announced length before the body is fetched. An answer without Content-Length
    // passes here and is caught by the byte count below.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > wanted.maxBytes) {
            out.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        const QByteArray chunk = reply->readAll();
        total += chunk.size();
        // With the default limit of 1048576, a body of exactly that size passes and one byte more
        // is refused.
        if (total > wanted.maxBytes) {
            out.tooLarge = true;
            reply->abort();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The body of an error answer goes to memory even when a download path is set, so the
        // caller can read what the server said.
        if (!wanted.downloadPath.isEmpty() && status >= 200 && status < 300) {
            if (!sink) {
                sink = std::make_unique<QFile>(wanted.downloadPath);
                if (!sink->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    out.errorText = sink->errorString();
                    reply->abort();
                    return;
                }
                // Set before the first write, so the content is never on disk with wider
                // permissions.
                sink->setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            }
            if (sink->write(chunk) != chunk.size()) {
                out.errorText = sink->errorString();
                reply->abort();
            }
        } else {
            received += chunk;
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer watch;
    // An atomic flag sends no signal, so it is polled; a cancel takes effect within about 100 ms.
    if (m_cancel) {
        QObject::connect(&watch, &QTimer::timeout, reply, [&, reply] {
            if (m_cancel->load()) {
                out.canceled = true;
                reply->abort();
            }
        });
        watch.start(100);
    }
    // A reply that has already finished would never send `finished` again, and the loop would not
    // return.
    if (!reply->isFinished())
        loop.exec();
    watch.stop();

    // Picks up bytes that no `readyRead` delivered; they count toward the limit too.
    const QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
    if (!rest.isEmpty() && !out.tooLarge && out.errorText.isEmpty()) {
        total += rest.size();
        if (total > wanted.maxBytes)
            out.tooLarge = true;
        else if (sink)
            sink->write(rest);
        else
            received += rest;
    }
    if (sink && !sink->flush() && out.errorText.isEmpty())
        out.errorText = sink->errorString();
    // Closes the file before it may be removed below, since Windows does not remove an open file.
    sink.reset();

    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        out.headers.append(pair);
    out.body = received;
    if (reply->error() == QNetworkReply::OperationCanceledError && !out.canceled && !out.tooLarge &&
        !out.redirectRefused)
        out.timedOut = true; // the transfer timeout aborts this way
    // A transfer cut off in its body already has the status of its headers. Without the reset, a
    // 200 whose body broke off by a timeout would pass `ok()`.
    if (out.tooLarge || out.redirectRefused || out.canceled || out.timedOut)
        out.status = 0;
    // An HTTP error such as 404 matches no branch: its text stays empty and the status tells the
    // caller.
    if (out.tooLarge)
        out.errorText = QStringLiteral("The answer of %1 is larger than allowed").arg(wanted.url.host());
    else if (out.redirectRefused)
        out.errorText = QStringLiteral("A redirect to another host was not followed");
    else if (out.canceled)
        out.errorText = QStringLiteral("Canceled");
    else if (out.timedOut)
        out.errorText = QStringLiteral("%1 did not answer in time").arg(wanted.url.host());
    else if (out.status == 0 && out.errorText.isEmpty())
        out.errorText = reply->errorString();
    // A failed exchange leaves no partial download behind.
    if (!out.ok() && !wanted.downloadPath.isEmpty())
        QFile::remove(wanted.downloadPath);
    // The handlers hold references to locals of this method, so the reply must go before they do.
    delete reply;
    return out;
}
