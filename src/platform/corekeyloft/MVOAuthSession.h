#pragma once

#include "platform/foundation/Error.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class MVHttpClient;
class QTcpServer;
class SecretStore;
class URLOpener;

// What one service's sign-in needs; read from the settings each time it is used.
struct MVOAuthConfiguration {
    QString keyringAccount; // the keyring item that holds the service's tokens
    QUrl authorizeURL;
    QUrl tokenURL;
    QString clientId;
    QString clientSecret; // empty where the service takes PKCE alone
    QString scope;        // empty: none sent
    QList<QPair<QString, QString>> authorizeExtras;
};

// The OAuth 2 tokens of one file service: authorisation code with PKCE (S256), the exchange
// and refresh at the token endpoint, and the tokens kept in the keyring (one item holding a
// small JSON object; never a settings file, never the log). The tokens are held in memory
// while Keyloft runs; keyring writes are queued to the main thread. Thread-safe.
class MVOAuthSession {
public:
    enum RefreshResult { Refreshed, Rejected, Unavailable };

    explicit MVOAuthSession(std::function<MVOAuthConfiguration()> configuration);
    ~MVOAuthSession();

    // The keyring of every session (the Secret Service unless a test set another; not owned).
    static void setSecretStore(SecretStore* store);
    static SecretStore& secretStore();

    // Reads the tokens from the keyring (main thread); `done` tells whether there were any.
    void loadTokens(std::function<void(bool authorized)> done = {});
    bool isAuthorized() const;
    QString accessToken() const;
    bool accessTokenExpired() const;
    // A new access token from the refresh token. Rejected: the service refused the refresh
    // token (the user must sign in again); Unavailable: no answer worth acting on.
    RefreshResult refresh(MVHttpClient& http, Error* error);

    // The sign-in: the address to open in the browser, with a fresh verifier and state.
    QUrl authorizationURL(const QString& redirectURI);
    // Takes the redirect back: checks the state, exchanges the code, stores the tokens.
    bool finishAuthorization(const QUrl& redirect, MVHttpClient& http, Error* error);

    // Forgets the tokens here and in the keyring; `done` runs on the main thread after the
    // keyring answered.
    void signOut(std::function<void()> done = {});

    static QString errorDomain();

private:
    bool takeTokenAnswer(const QByteArray& body, int status, bool keepRefresh, Error* error);
    void storeTokens();

    std::function<MVOAuthConfiguration()> m_configuration;
    mutable std::mutex m_mutex;
    QString m_access;
    QString m_refresh;
    QDateTime m_expires;
    QString m_verifier;
    QString m_state;
    QString m_redirectURI;
};

// The browser half of a sign-in: a listener on 127.0.0.1 (a free port) that takes the one
// redirect the service sends back, answers the browser with a short page, and hands the
// address on. The address of the listener is the redirect URI.
class MVOAuthLoopbackListener : public QObject {
    Q_OBJECT
public:
    explicit MVOAuthLoopbackListener(QObject* parent = nullptr);
    ~MVOAuthLoopbackListener() override;

    bool listen();
    QString redirectURI() const;
    void close();

signals:
    void redirectReceived(const QUrl& url);

private:
    void takeConnection();
    std::unique_ptr<QTcpServer> m_server;
};

// One sign-in in the user's browser: opens the service's authorisation page through the
// desktop and finishes the exchange when the redirect comes back, on a pool thread; the
// completion runs on the main thread with the result.
class MVOAuthSignIn : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(bool ok, const Error& error)>;

    MVOAuthSignIn(MVOAuthSession* session, int timeoutMs, QObject* parent = nullptr);
    ~MVOAuthSignIn() override;

    // False (with the completion not called) when no listener could be opened or the
    // browser could not be asked.
    bool start(URLOpener& opener, Completion completion, Error* error = nullptr);
    // The redirect handed back some other way (the application's own scheme).
    void takeRedirect(const QUrl& url);
    bool isRunning() const { return m_running; }
    QString redirectURI() const;

private:
    MVOAuthSession* m_session;
    int m_timeoutMs;
    MVOAuthLoopbackListener m_listener;
    Completion m_completion;
    bool m_running = false;
};
