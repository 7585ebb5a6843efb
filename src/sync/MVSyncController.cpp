/*
 * Starts a sync with the service chosen in the user defaults and passes its course on to signals
 * and a delegate. startSync checks the preconditions, raises the in-progress flag and hands over
 * to a file transport on a worker thread or to the cloud path. The transport reports back through
 * the syncManager callbacks, which post their work to the main thread, where progress, message and
 * flag are updated. The flag ties these together: it refuses a second start while it is up, so a
 * path that ends or never begins a run has to lower it.
 */
#include "sync/MVSyncController.h"

#include "platform/corekeyloft/MVDriveSyncManager.h"
#include "platform/corekeyloft/MVDropboxSyncManager.h"
#include "platform/corekeyloft/MVLocalFolderSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/MVSyncWiFiListener.h"

#include <QCoreApplication>

namespace {
struct SyncType {
    const char* name;
    int serviceType;
    const char* serviceName;
};
// The first column is the text stored in the user defaults and must match the names startSync
// compares with. The numbers 2 and 3 are also what startSync passes to the account name source.
constexpr SyncType kTypes[] = {
    {"OLSyncTypeMorvane", 0, "Keyloft Cloud"},
    {"OLSyncTypeWiFi", 1, "Remote Host"},
    {"OLSyncTypeDropbox", 2, "Dropbox"},
    {"OLSyncTypeDrive", 3, "Google Drive"},
    {"OLSyncTypeLocalFolder", 4, "Local Sync Folder"},
    {"OLSyncTypeNone", 5, "Remote"},
};

QString chosenType() {
    return UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey);
}
} // namespace

// The shared object is not deleted here, so its destructor cannot be relied on at exit; the
// aboutToQuit connection made in the constructor ends the runs instead.
MVSyncController* MVSyncController::sharedController() {
    static MVSyncController* controller = new MVSyncController;
    return controller;
}

MVSyncController::MVSyncController(QObject* parent)
    : QObject(parent), m_localFolderSyncManager(std::make_unique<MVLocalFolderSyncManager>()),
      m_driveSyncManager(std::make_unique<MVDriveSyncManager>()),
      m_dropboxSyncManager(std::make_unique<MVDropboxSyncManager>()),
      m_wifi(std::make_unique<MVSyncWiFiListener>(this)) {
    m_localFolderSyncManager->setDelegate(this);
    m_driveSyncManager->setDelegate(this);
    m_dropboxSyncManager->setDelegate(this);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &MVSyncController::endRunsInFlight);
}

// The runs hold plain pointers to the transports this object owns, so they must be over before the
// members are destroyed.
MVSyncController::~MVSyncController() {
    endRunsInFlight();
    stopObservingNotifications();
    m_wifi->server()->stop();
}

// clear() drops the runs still waiting in the pool. The loop then blocks the caller in slices of
// 100 ms until the pool is idle, asking the running transports to cancel before each wait.
void MVSyncController::endRunsInFlight() {
    m_runs.clear();
    MVSessionSyncManager* const transports[] = {m_localFolderSyncManager.get(), m_driveSyncManager.get(),
                                                m_dropboxSyncManager.get()};
    // Asked again until the runs are over: a run that was just starting would not have seen it.
    do {
        for (MVSessionSyncManager* transport : transports)
            if (transport->isRunning())
                transport->cancelSync();
    } while (!m_runs.waitForDone(100));
}

void MVSyncController::setSealbaseManager(SealbaseManager* manager) {
    if (manager == m_manager)
        return;
    // The manager is borrowed, not owned. The three transports and the WiFi server each hold their
    // own pointer to it, so all of them are changed together.
    m_manager = manager;
    m_localFolderSyncManager->setDbManager(manager);
    m_driveSyncManager->setDbManager(manager);
    m_dropboxSyncManager->setDbManager(manager);
    m_wifi->server()->setDbManager(manager);
}

QString MVSyncController::serviceName() const {
    const QString type = chosenType();
    for (const SyncType& t : kTypes)
        if (type == QLatin1String(t.name))
            return QString::fromLatin1(t.serviceName);
    // Reached when the stored type is empty or not in the table; the text is the same as for
    // OLSyncTypeNone.
    return QStringLiteral("Remote");
}

QString MVSyncController::titleForSyncOperation(int operation) const {
    switch (operation) {
    case 2:
        return tr("Overwrite to %1").arg(serviceName());
    case 3:
        return tr("Restore from %1").arg(serviceName());
    case 4:
        return tr("Merge with %1").arg(serviceName());
    default:
        return tr("Sync with %1").arg(serviceName());
    }
}

QString MVSyncController::descriptionForSyncOperation(int operation) const {
    switch (operation) {
    case 2:
        return tr("Overwrite local data to %1").arg(serviceName());
    case 3:
        return tr("Restore local Keyloft data from %1").arg(serviceName());
    case 4:
        return tr("Merge local Keyloft data with %1").arg(serviceName());
    default:
        return tr("Exchange all changes with %1").arg(serviceName());
    }
}

void MVSyncController::setSyncInProgress(bool inProgress) {
    // exchange returns the previous value, so the signal goes out on a real change and repeated
    // calls with the same value are silent. The flag itself changes at once, before the signal is
    // sent.
    if (m_syncInProgress.exchange(inProgress) != inProgress)
        MainThread::run([this, inProgress] { emit syncInProgressChanged(inProgress); });
}

bool MVSyncController::startSync(Error* error) {
    const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
    // A missing session manager counts as a missing key; the key must be exactly 32 bytes long.
    if (!manager || manager->getSyncKey().size() != 32)
        return Error::set(error, Error(MVSyncControllerErrorDomain, ErrorNoSyncKey, tr("No Sync Key present"),
                                       tr("Sync Key needed to sync")));
    if (m_syncInProgress)
        return Error::set(error, Error(MVSyncControllerErrorDomain, ErrorBusy, tr("Another sync is already underway"),
                                       tr("Please wait until the current sync has finished")));
    // Raised before anything is queued, so that a second call made meanwhile gets ErrorBusy. From
    // here on, each return that starts nothing must lower it again.
    setSyncInProgress(true);
    m_progress = 0;
    const QString type = chosenType();
    if (type == QLatin1String("OLSyncTypeLocalFolder")) {
        startLocalFolder();
        return true;
    }
    if (type == QLatin1String("OLSyncTypeDrive") || type == QLatin1String("OLSyncTypeDropbox")) {
        const bool drive = type == QLatin1String("OLSyncTypeDrive");
        // With no source installed the name is empty, and the start is refused below.
        const QString name = m_accountNames ? m_accountNames(drive ? 3 : 2) : QString();
        const QString service = drive ? QStringLiteral("Google Drive") : QStringLiteral("Dropbox");
        if (name.isEmpty()) {
            // Left up, the flag would turn later attempts away as busy although nothing runs.
            setSyncInProgress(false);
            MVLogger::sharedLogger().addTextToLog(QStringLiteral("No account name supplied from %1").arg(service));
            return Error::set(
                error, Error(MVSyncControllerErrorDomain, ErrorNoAccountName,
                             drive ? tr("No Google Drive Account Name Loaded") : tr("No Dropbox Account Name Loaded"),
                             drive ? tr("Please relaunch Keyloft or unlink/relink Google Drive then retry")
                                   : tr("Please relaunch Keyloft or unlink/relink Dropbox then retry")));
        }
        if (drive)
            startFileService(m_driveSyncManager.get(), name);
        else
            startFileService(m_dropboxSyncManager.get(), name);
        return true;
    }
    if (type == QLatin1String("OLSyncTypeMorvane")) {
        // True here means only that the operation was begun; its outcome reaches the delegate
        // later through syncControllerDidEndCloudOperation.
        startCloud();
        return true;
    }
    // A stored value outside the table ends here too.
    setSyncInProgress(false);
    // Desktop WiFi and none have nothing to run.
    return Error::set(error,
                      Error(MVSyncControllerErrorDomain, ErrorUnrecognizedType,
                            QStringLiteral("Unrecognized Sync Type"), tr("Nothing to do for sync type: %1").arg(type)));
}

void MVSyncController::startLocalFolder() {
    MVLocalFolderSyncManager* transport = m_localFolderSyncManager.get();
    // cancelSyncOperation and pulledChanges ask the WiFi listener first and m_inUse second, so
    // both must be set for them to reach this transport.
    m_inUse = transport;
    m_wifi->setInUse(false);
    transport->setSelectedOperation(m_syncOperation);
    transport->setConflictAuthority(m_conflictAuthority);
    transport->setLocalFolderURL(m_localFolder);
    if (m_manager)
        transport->setDbManager(m_manager);
    // The transport is fully configured before this line, since the worker thread may begin at
    // once.
    m_runs.start([transport] { transport->startOperation(); });
}

void MVSyncController::startFileService(MVSessionSyncManager* transport, const QString& accountName) {
    m_inUse = transport;
    m_wifi->setInUse(false);
    transport->setAccountName(accountName);
    transport->setSelectedOperation(m_syncOperation);
    transport->setConflictAuthority(m_conflictAuthority);
    if (m_manager)
        transport->setDbManager(m_manager);
    // The run talks to the service synchronously on a thread of its own.
    m_runs.start([transport] { transport->startOperation(); });
}

void MVSyncController::cancelSyncOperation() {
    if (m_syncInProgress) {
        // The flag drops before the transport has stopped, so listeners see the end immediately.
        // When the transport's own completion lowers it again, no second signal follows.
        setSyncInProgress(false);
        if (m_wifi->inUse())
            m_wifi->server()->cancelSync();
        else if (m_inUse)
            m_inUse->cancelSync();
    }
    // The listener is reloaded even if no sync was in progress.
    if (chosenType() == QLatin1String("OLSyncTypeWiFi"))
        reloadSyncService();
}

bool MVSyncController::pulledChanges() const {
    if (m_wifi->inUse())
        return m_wifi->server()->pulledChanges();
    // Before a first run m_inUse is null and the answer is false.
    return m_inUse && m_inUse->pulledChanges();
}

QString MVSyncController::directoryURLForTemporaryDocuments() {
    return m_delegate ? m_delegate->directoryURLForTemporaryDocuments() : QString();
}

void MVSyncController::syncManagerDidStartOperation(MVSessionSyncManager* manager, int operation,
                                                    std::function<void()> completion) {
    // The values are captured by copy because the lambda runs after this call may have returned.
    // Posting also keeps changes to the progress members off the transport's thread.
    MainThread::post([this, manager, operation, completion] {
        setSyncInProgress(true);
        m_progressMessage.clear();
        // When this returns true, the progress counted so far is kept and the coming steps add to
        // it.
        if (!manager->setupRemoteForNewSyncSystem())
            m_progress = 0;
        // The completion is handed to the delegate; without one it has to be called here, as
        // nothing else would do it.
        if (m_delegate)
            m_delegate->syncControllerDidStartOperation(this, operation, completion);
        else
            completion();
    });
}

void MVSyncController::syncManagerDidAdvanceOperation(MVSessionSyncManager* manager, int operation, double delta,
                                                      const QString& status) {
    MainThread::post([this, manager, operation, delta, status] {
        // Tested when the posted work runs, not when the report was made, so steps still queued
        // when the transport starts to bail out are dropped.
        if (manager->bailingWithError())
            return;
        m_progressMessage = status;
        // A step that would pass 100 is skipped whole, not cut down: at 95 a delta of 10 leaves 95
        // and tells nobody, while a delta of 5 reaches 100. The message has changed in either
        // case.
        if (m_progress + delta <= 100) {
            m_progress += delta;
            emit syncProgressChanged(m_progress);
            if (m_delegate)
                m_delegate->syncControllerDidAdvanceOperation(this, operation, delta);
        }
    });
}

void MVSyncController::syncManagerUpdateSyncProgressStatus(MVSessionSyncManager* manager, const QString& status) {
    // Changes the text alone; no signal is emitted, so a reader has to fetch syncProgressMessage
    // itself.
    MainThread::post([this, manager, status] {
        if (!manager->bailingWithError())
            m_progressMessage = status;
    });
}

// A warning is logged and leaves flag, progress and operation as they are.
void MVSyncController::syncManagerWarningError(MVSessionSyncManager*, const Error& error) {
    MainThread::post(
        [error] { MVLogger::sharedLogger().addTextToLog(QStringLiteral("Sync warning: %1").arg(error.toString())); });
}

void MVSyncController::syncManagerDidCompleteOperation(MVSessionSyncManager*, int operation, const Error& error) {
    MainThread::post([this, operation, error] {
        // After an error the progress stays where it stood; only success moves it to 100.
        if (!error) {
            m_progress = 100;
            emit syncProgressChanged(m_progress);
        }
        setSyncInProgress(false);
        // A chosen operation counts for one run. Without the reset, a restore (3) would be
        // repeated by the next plain start. Flag and operation are both reset before the delegate
        // is called, so it finds the controller ready for another start.
        m_syncOperation = 1;
        if (m_delegate)
            m_delegate->syncControllerDidCompleteOperation(this, operation, error);
    });
}
