#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>

class QNetworkAccessManager;

// One HTTP exchange of the file-service clients, made synchronously on the calling thread
// (a sync run's worker thread, or a pool thread for a sign-in's token exchange) with a
// private event loop. TLS peers are verified (Qt's default, never switched off); plain
// http:// is only spoken to the loopback address, where tests run their servers. A redirect
// is followed only to the same scheme, host and port, so a bearer token never leaves for
// another host. Bodies above `maxBytes` are refused, and a transfer that stays silent for
// the timeout ends the exchange.
struct MVHttpRequest {
    QByteArray verb = QByteArrayLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString uploadPath;   // the body from this file instead of `body`
    QString downloadPath; // the answer's body (of a 2xx answer) written to this file
    qint64 maxBytes = 1 << 20;
};

struct MVHttpResponse {
    int status = 0; // 0: no HTTP answer (network failure, timeout, refused redirect, cancel)
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString errorText;
    bool tooLarge = false;
    bool redirectRefused = false;
    bool timedOut = false;
    bool canceled = false;

    bool ok() const { return status >= 200 && status < 300 && !tooLarge; }
    QByteArray header(const QByteArray& name) const;
};

class MVHttpClient {
public:
    // `timeoutMs`: how long a transfer may stay silent; `cancel` (may be null) is watched.
    explicit MVHttpClient(int timeoutMs, const std::atomic<bool>* cancel = nullptr);
    ~MVHttpClient();

    MVHttpResponse send(const MVHttpRequest& request);

    // Whether `url` may carry a secret: https, or http to the loopback address.
    static bool isSafeURL(const QUrl& url);

private:
    int m_timeoutMs;
    const std::atomic<bool>* m_cancel;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};
