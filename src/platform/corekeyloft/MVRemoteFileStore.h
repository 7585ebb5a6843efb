#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVHttpClient.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

class MVOAuthSession;

// The HTTP-status error of the file-service clients: code 401 means the service no longer
// accepts this device's sign-in (the tokens were removed; the user signs in again).
inline const QString MVRemoteHTTPStatusErrorDomain = QStringLiteral("MVRemoteHTTPStatusErrorDomain");
// The other failures of the file-service clients (codes of MVRemoteFileStore::Failure).
inline const QString MVRemoteFileStoreErrorDomain = QStringLiteral("MVRemoteFileStoreErrorDomain");

// A setting of the file services (addresses, client ids, the timeout) with its default.
QString MVRemoteSetting(const QString& key, const QString& fallback);

struct MVRemoteFileEntry {
    QString name;
    QString id; // the service's own identifier (Drive), or the path (Dropbox)
    QDateTime modified;
    QDateTime created; // where the service tells it (Drive)
    qint64 size = 0;
};

// One flat folder of files on a file service, seen by name: what the sync steps of the
// Dropbox and Google Drive transports need of it. Calls are synchronous, on the run's thread.
class MVRemoteFileStore {
public:
    enum Failure { NotFound = 1, Conflict = 2, Unreachable = 3, ServerError = 4, BadAnswer = 5, TooLarge = 6 };
    enum UploadMode { CreateNew, Replace };

    MVRemoteFileStore(MVOAuthSession* session, QString serviceName);
    virtual ~MVRemoteFileStore();

    // Each run makes its own HTTP client on its thread; `cancel` stops a transfer.
    void beginRun(const std::atomic<bool>* cancel);
    void endRun();

    // The folder's files (an absent folder has none); remembered for the calls below.
    virtual bool list(QList<MVRemoteFileEntry>* files, Error* error) = 0;
    virtual bool download(const QString& name, const QString& localPath, Error* error) = 0;
    // CreateNew fails with Conflict when the name exists, whoever made it.
    virtual bool upload(const QString& localPath, const QString& name, UploadMode mode, Error* error) = 0;
    virtual bool remove(const QString& name, Error* error) = 0; // an absent file is no failure
    virtual bool removeAll(Error* error) = 0;
    virtual bool accountName(QString* name, Error* error) = 0;

    // The failure code of an error of this store (0 for none or another domain).
    static int failure(const Error& error);
    static constexpr qint64 MaxFileBytes = qint64(512) << 20;
    static constexpr qint64 MaxAnswerBytes = qint64(8) << 20;

protected:
    // Sends with the bearer token: renews an expired token first and once more after a 401;
    // when the service refuses the renewal the tokens are removed and the answer is a 401
    // error. A 5xx or 429 is tried again once. False with an error when no 2xx came back,
    // except for the statuses in `accepted`, which are handed back in `response`.
    bool sendAuthorized(const MVHttpRequest& request, MVHttpResponse* response, Error* error,
                        const QList<int>& accepted = {});
    Error storeError(int failure, const QString& reason) const;
    bool parseJSONObject(const MVHttpResponse& response, QJsonObject* object, Error* error) const;
    MVHttpClient& http();

    MVOAuthSession* m_session;
    QString m_serviceName;
    QHash<QString, MVRemoteFileEntry> m_known;

private:
    std::unique_ptr<MVHttpClient> m_http;
    const std::atomic<bool>* m_cancel = nullptr;
};

// Dropbox API v2: the files under /Keyloft/shards of the app's folder.
class MVDropboxFileStore final : public MVRemoteFileStore {
public:
    explicit MVDropboxFileStore(MVOAuthSession* session);
    bool list(QList<MVRemoteFileEntry>* files, Error* error) override;
    bool download(const QString& name, const QString& localPath, Error* error) override;
    bool upload(const QString& localPath, const QString& name, UploadMode mode, Error* error) override;
    bool remove(const QString& name, Error* error) override;
    bool removeAll(Error* error) override;
    bool accountName(QString* name, Error* error) override;

    static constexpr qint64 MaxUploadBytes = qint64(150) << 20; // one upload call's limit

private:
    bool rpc(const QString& endpoint, const QJsonObject& argument, QJsonObject* result, Error* error,
             QString* conflictSummary = nullptr);
    bool deletePath(const QString& path, Error* error);
    QString folderPath() const;
};

// Google Drive API v3: the files of the application data folder (scope drive.appdata).
class MVDriveFileStore final : public MVRemoteFileStore {
public:
    explicit MVDriveFileStore(MVOAuthSession* session);
    bool list(QList<MVRemoteFileEntry>* files, Error* error) override;
    bool download(const QString& name, const QString& localPath, Error* error) override;
    bool upload(const QString& localPath, const QString& name, UploadMode mode, Error* error) override;
    bool remove(const QString& name, Error* error) override;
    bool removeAll(Error* error) override;
    bool accountName(QString* name, Error* error) override;

private:
    bool listAll(QList<MVRemoteFileEntry>* files, Error* error);
    bool deleteId(const QString& id, Error* error);
    QString api() const;
};
