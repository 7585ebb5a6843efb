#pragma once

#include "platform/corekeyloft/MVSessionSyncManager.h"

#include <QUrl>

#include <memory>

class MVOAuthSession;
class MVOAuthSignIn;
class MVRemoteFileStore;
class URLOpener;
struct MVOAuthConfiguration;

// The steps of a file service's transport over a flat folder of a MVRemoteFileStore (the
// same files as in a local sync folder's shards folder): the lock is a file made only when
// absent, stale after 120 s by the service's modification time; a file is replaced in one
// upload. The service's sign-in lives here too (MVOAuthSession, the browser sign-in).
class MVRemoteStoreSyncManager : public MVSessionSyncManager {
public:
    using AccountCompletion = std::function<void(const QString& name, const Error& error)>;

    MVRemoteStoreSyncManager(int serviceType, const QString& serviceName,
                             std::function<MVOAuthConfiguration()> configuration,
                             std::function<std::unique_ptr<MVRemoteFileStore>(MVOAuthSession*)> makeStore);
    // A run under way on another thread is canceled and waited for: its store and session
    // (and the store's HTTP client, which lives on the run's thread) go only after it.
    ~MVRemoteStoreSyncManager() override;

    int serviceType() const override { return m_serviceType; }
    MVOAuthSession& oauthSession() const { return *m_session; }
    MVRemoteFileStore& store() const { return *m_store; }

    // Reads the tokens kept in the keyring (main thread); `done` (may be empty) tells
    // whether this device is signed in.
    void loadAuthorization(std::function<void(bool)> done = {});
    bool isAuthorized() const;
    // The service's account name, asked on a pool thread; the completion runs on the main thread.
    void loadAccountInfo(AccountCompletion completion);
    // The browser sign-in; the completion runs on the main thread (false: nothing started).
    bool startAuthorization(URLOpener& opener, std::function<void(bool, const Error&)> completion,
                            Error* error = nullptr);
    // A redirect of the sign-in handed back through the application's own scheme.
    void takeRedirect(const QUrl& url);
    MVOAuthSignIn* signIn() const { return m_signIn.get(); }
    // Signs out: the tokens are removed here and from the keyring; `done` (may be empty)
    // runs on the main thread afterwards.
    void unlink(std::function<void()> done = {});

protected:
    // The store's HTTP client is made on the run's thread and let go of there before the
    // run returns.
    void prepareRun() override;
    void finishRun() override;
    void cancelCurrentTask() override;
    void preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) override;
    void cleanupDeleteLock() override;
    void releaseLockAfterFailure() override;

    void stepCheckDirectory() override;
    void stepCreateDirectory() override;
    void stepCheckLock() override;
    void stepCreateLock() override;
    void stepCheckForMeta() override;
    void stepDownloadLegacyDb() override;
    void stepUploadFirstChanges() override;
    void stepUploadFirstMeta() override;
    void stepDeleteLegacyDb() override;
    void stepDownloadMeta() override;
    void stepDownloadFiles() override;
    void stepUploadChanges() override;
    void stepUploadMeta() override;

private:
    // A failure of the service: a lost sign-in goes out as it is (the document signs in
    // again); others with the run's code and the service's words.
    void bailWithServiceError(int code, const QString& description, const Error& error);
    bool stoppedByCancel() const;
    void upload(const QString& source, const QString& name, int failureCode, const QString& what);
    void deleteLock();

    int m_serviceType;
    std::unique_ptr<MVOAuthSession> m_session;
    std::function<std::unique_ptr<MVRemoteFileStore>(MVOAuthSession*)> m_makeStore;
    std::unique_ptr<MVRemoteFileStore> m_store;
    std::unique_ptr<MVOAuthSignIn> m_signIn;
    QList<QString> m_names;
    QHash<QString, QDateTime> m_modified;
};
