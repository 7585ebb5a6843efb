#pragma once

#include "platform/corekeyloft/MVSessionSyncManager.h"

#include <QByteArray>

#include <memory>

class KFCloudHTTPService;

// The transport of sync service type 0, Keyloft Cloud: the step engine's files (the sealed
// metadata file and the numbered changeset files) kept by the account's file store of the
// cloud API, under the account's sync lock. The server only ever sees sealed files.
class MVCloudSyncManager : public MVSessionSyncManager {
public:
    explicit MVCloudSyncManager(std::shared_ptr<KFCloudHTTPService> service);

    int serviceType() const override { return 0; }
    void startOperation() override;

    // Whether the last run failed in a way a later run can get past by itself (a 5xx, a
    // timeout, no connection); a run that failed otherwise halts the automatic sync.
    bool lastErrorIsRetryable() const { return m_retryable; }

    // The lock header of the file requests.
    static inline const QByteArray LockHeader = QByteArrayLiteral("X-Keyloft-Lock");

protected:
    void preprocessOverwriteOperationWithCompletion(std::function<void(bool)> completion) override;
    void cancelCurrentTask() override;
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
    void deleteLock();
    bool fetch(const QString& name, const QString& target, int* status);
    void upload(const QString& name, const QString& source, const QString& reason);
    void bailWithResponse(int code, const QString& description, const Error& error);

    std::shared_ptr<KFCloudHTTPService> m_service;
    QByteArray m_lock;
    bool m_metaFetched = false;
    bool m_retryable = false;
};
