#pragma once

#include "Error.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>

class MVSessionManager;

// The outcome of a request to the cloud service: it arrives once, on any thread.
struct MVSessionClientResult {
    bool success = false;
    Error error;
};

// The cloud side of the session. Without a sync key and an account nothing is authorised:
// requests answer with the "no sync key" error.
class MVSessionClient {
public:
    bool isAuthorized() const { return false; }
    bool shouldPush() const { return false; }
    // Answers whether the address was one of ours and was handled.
    bool handleURL(const QUrl& url);
    void doesAccountExistForEmail(const QString& email, std::function<void(const MVSessionClientResult&)> result);
    void cacheAccountId() {}
    QByteArray getAuthorizationId() const { return {}; }

    std::shared_ptr<MVSessionManager> sessionManager() const;
    void setSessionManager(std::shared_ptr<MVSessionManager> manager);

    // The error every sync request answers with until a sync key is set up.
    static Error noSyncKeyError();
    // Asked about an account while no cloud service answers.
    static Error serviceUnreachableError();

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<MVSessionManager> m_manager;
};
