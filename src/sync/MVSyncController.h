#pragma once

#include "platform/foundation/Error.h"
#include "sync/MVSyncControllerDelegate.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "platform/corekeyloft/SyncServer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class MVDriveSyncManager;
class MVDropboxSyncManager;
class MVLocalFolderSyncManager;
class MVSessionSyncManager;
class MVSyncWiFiListener;
class SealbaseManager;

inline const QString MVSyncControllerErrorDomain = QStringLiteral("com.keyloft.MVSyncControllerErrorDomain");
inline const QString MVSyncControllerSyncStatusNotification = QStringLiteral("MVSyncControllerSyncStatusNotification");

// The application's one sync controller: it runs the manual sync operations (1 sync,
// 2 overwrite, 3 restore, 4 merge) against the document's database with the chosen service's
// transport, turns the transport's reports into progress and a start and an end report to
// its delegate on the main thread, and runs the Desktop WiFi listener (MVSyncWiFiListener).
class MVSyncController : public QObject, public MVSyncManagerDelegate, public SyncServerDelegate {
    Q_OBJECT
public:
    enum ErrorCode { ErrorBusy = 1, ErrorUnrecognizedType = 2, ErrorNoSyncKey = 3, ErrorNoAccountName = 4 };

    static MVSyncController* sharedController();

    explicit MVSyncController(QObject* parent = nullptr);
    ~MVSyncController() override;

    MVSyncControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVSyncControllerDelegate* delegate) { m_delegate = delegate; }
    SealbaseManager* sealbaseManager() const { return m_manager; }
    void setSealbaseManager(SealbaseManager* manager);

    QString serviceName() const;
    QString titleForSyncOperation(int operation) const;
    QString descriptionForSyncOperation(int operation) const;

    int syncOperation() const { return m_syncOperation; }
    void setSyncOperation(int operation) { m_syncOperation = operation; }
    int conflictAuthority() const { return m_conflictAuthority; }
    void setConflictAuthority(int authority) { m_conflictAuthority = authority; }
    QString localSyncFolderURL() const { return m_localFolder; }
    void setLocalSyncFolderURL(const QString& folder) { m_localFolder = folder; }
    double syncProgress() const { return m_progress; }
    QString syncProgressMessage() const { return m_progressMessage; }
    MVLocalFolderSyncManager* localFolderSyncManager() const { return m_localFolderSyncManager.get(); }
    MVDriveSyncManager* driveSyncManager() const { return m_driveSyncManager.get(); }
    MVDropboxSyncManager* dropboxSyncManager() const { return m_dropboxSyncManager.get(); }
    MVSessionSyncManager* syncManagerInUse() const { return m_inUse; }
    // The account names of the Google Drive and Dropbox services, from the first document.
    void setAccountNameSource(std::function<QString(int serviceType)> source) { m_accountNames = std::move(source); }

    // Starts `syncOperation` with the chosen service; false with an error of this
    // controller's domain when nothing was started.
    bool startSync(Error* error = nullptr);
    void cancelSyncOperation();
    bool pulledChanges() const;

    // The Desktop WiFi listener. The start is queued on the main thread; the stop runs where
    // it is called.
    void startSyncService();
    void stopSyncService();
    void reloadSyncService();
    SyncServer* syncServer() const;
    bool serverEnabled() const;
    bool changingConfiguration() const;
    bool syncServiceUnavailable() const;
    void setSyncServiceUnavailable(bool unavailable);
    QList<qint32> progressSteps() const;
    bool syncInProgress() const { return m_syncInProgress; }
    // The listener's status text; each change posts MVSyncControllerSyncStatusNotification.
    QString currentStatus() const;
    QString statusText() const;

    void startObservingNotifications();
    void stopObservingNotifications();
    bool isObservingNotifications() const;

    QString directoryURLForTemporaryDocuments() override;

signals:
    void syncProgressChanged(double progress);
    void syncInProgressChanged(bool inProgress);

protected:
    void syncManagerDidStartOperation(MVSessionSyncManager* manager, int operation,
                                      std::function<void()> completion) override;
    void syncManagerDidAdvanceOperation(MVSessionSyncManager* manager, int operation, double delta,
                                        const QString& status) override;
    bool respondsToUpdateSyncProgressStatus() const override { return true; }
    void syncManagerUpdateSyncProgressStatus(MVSessionSyncManager* manager, const QString& status) override;
    void syncManagerWarningError(MVSessionSyncManager* manager, const Error& error) override;
    void syncManagerDidCompleteOperation(MVSessionSyncManager* manager, int operation, const Error& error) override;

    void syncServerReceivedConnectionFrom(SyncServer*, const QString& peer, std::function<void()> completion) override;
    void syncServerDidStartOperation(SyncServer*, int operation) override;
    void syncServerDidEnterStep(SyncServer*, qint32 step) override;
    void syncServerShouldUpdateProgressMessage(SyncServer*, const QString& text) override;
    void syncServerWarnWithError(SyncServer*, const Error& error) override;
    void syncServerDidEncounterError(SyncServer*, const Error& error) override;
    void syncServerDidCompleteOperation(SyncServer*, int operation) override;
    void syncServerDidEnableBonjourWithName(SyncServer*, const QString& name) override;
    void syncServerDidNotEnableBonjour(SyncServer*, const Error& error) override;

private:
    friend class MVSyncWiFiListener; // reports the listener's exchanges as this controller's
    void setSyncInProgress(bool inProgress);
    void startLocalFolder();
    void startFileService(MVSessionSyncManager* transport, const QString& accountName);
    // Before the controller or the application goes: a run not yet started never starts,
    // and one under way is canceled (it still releases the service's lock) and waited for,
    // so that nothing of it is left on a worker thread.
    void endRunsInFlight();
    // The Keyloft Cloud path (MVSyncControllerCloud.cpp): the session runs the operation.
    void startCloud();
    void runCloudOperation();
    void finishCloudOperation(bool success);
    void presentCloudAlert(const QString& title, const QString& text);

    MVSyncControllerDelegate* m_delegate = nullptr;
    SealbaseManager* m_manager = nullptr;
    std::unique_ptr<MVLocalFolderSyncManager> m_localFolderSyncManager;
    std::unique_ptr<MVDriveSyncManager> m_driveSyncManager;
    std::unique_ptr<MVDropboxSyncManager> m_dropboxSyncManager;
    MVSessionSyncManager* m_inUse = nullptr;
    std::function<QString(int)> m_accountNames;
    int m_syncOperation = 1;
    int m_conflictAuthority = 0;
    QString m_localFolder;
    double m_progress = 0;
    QString m_progressMessage;
    std::atomic<bool> m_syncInProgress{false};
    std::unique_ptr<MVSyncWiFiListener> m_wifi;
    QThreadPool m_runs; // the transports' runs, each synchronous on a thread of its own
};
