#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

class QNetworkAccessManager;
class QThread;

// Waits for one answer given on another thread.
template <typename T> struct KFCloudWaiter {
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

// One answer of the Keyloft Cloud server.
struct KFCloudHTTPResponse {
    int status = 0;         // the HTTP status; 0 when none arrived
    QByteArray body;        // capped
    Error error;            // set for every failure, with the texts the user sees
    bool retryable() const; // a 5xx, a timeout or no connection: worth trying again later
};

// The request layer of the Keyloft Cloud client: its network thread and network access
// manager, and the checks every answer passes. TLS peers are verified, every request has a
// timeout, bodies above their cap are cut off and refused, and a redirect is followed only
// to the same scheme, host and port. Failures become the client's errors of
// MVSessionClientErrorDomain.
class KFCloudHTTPTransport {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    enum ErrorCode {
        ErrorUnauthorized = 22,
        ErrorServer = 23,
        ErrorTimedOut = 24,
        ErrorBadResponse = 25,
        ErrorRefused = 26,
        ErrorRedirect = 27,
        ErrorInvalidCredentials = 28,
        ErrorUntrustedServer = 29,
    };

    explicit KFCloudHTTPTransport(QUrl base);
    ~KFCloudHTTPTransport();
    KFCloudHTTPTransport(const KFCloudHTTPTransport&) = delete;
    KFCloudHTTPTransport& operator=(const KFCloudHTTPTransport&) = delete;

    QUrl baseURL() const { return m_base; }
    void setRequestTimeoutMs(int ms) { m_timeoutMs = ms; }
    int requestTimeoutMs() const { return m_timeoutMs; }
    // The caps of JSON answers (the default) and of sync files.
    void setMaxJsonBytes(qint64 bytes) { m_maxJson = bytes; }
    void setMaxFileBytes(qint64 bytes) { m_maxFile = bytes; }
    qint64 maxFileBytes() const { return m_maxFile; }

    // One request, blocking the calling thread (never the network thread). A non-empty
    // `bearer` is sent as the bearer token; `maxBytes` 0 caps the body as JSON.
    KFCloudHTTPResponse transfer(const QByteArray& verb, const QString& path, const QByteArray& body,
                                 const QByteArray& contentType, const QByteArray& bearer, const Headers& headers,
                                 qint64 maxBytes);
    // Runs `work` on the network thread (whose event loop the keyring client needs).
    void post(std::function<void()> work);

    // The body as a JSON object; `ok` false when it is none.
    static QJsonObject parseObject(const QByteArray& body, bool* ok);
    // Whether `key` holds a string of 1 to 4096 characters.
    static bool isNonEmptyString(const QJsonObject& object, const char* key);

    static Error unauthorizedError();
    static Error invalidCredentialsError();
    static Error serverError(int status);
    static Error timedOutError();
    static Error badResponseError();
    static Error redirectError();
    static Error refusedError(int status, const QString& message);
    static Error untrustedServerError();

private:
    QUrl m_base;
    QThread* m_thread = nullptr;
    QNetworkAccessManager* m_nam = nullptr; // lives on m_thread
    std::atomic<int> m_timeoutMs{30000};
    std::atomic<qint64> m_maxJson{1 << 20};
    std::atomic<qint64> m_maxFile{qint64(512) << 20};
};
