// The Desktop WiFi side of the sync controller: the listener's start and stop, its status
// texts, and its exchange reports turned into the start report, progress and end report.

#include "platform/corekeyloft/MVLogger.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QPointer>

namespace {
const QString kWiFiType = QStringLiteral("OLSyncTypeWiFi");

void log(const QString& text) {
    MVLogger::sharedLogger().addTextToLog(text);
}

// Runs `block` on the main thread unless the controller is gone by then.
template <typename Block> void later(MVSyncController* controller, Block block) {
    QPointer<MVSyncController> self(controller);
    MainThread::post([self, block] {
        if (self)
            block();
    });
}
} // namespace

void MVSyncController::setCurrentStatus(const QString& status) {
    if (status == m_statusText)
        return;
    m_statusText = status;
    NotificationCenter::defaultCenter().post(MVSyncControllerSyncStatusNotification, this);
}

void MVSyncController::startObservingNotifications() {
    if (m_observing)
        return;
    m_observing = true;
    m_defaultsObservation = connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this,
                                    [this](const QString& key) { settingsChanged(key); });
}

void MVSyncController::stopObservingNotifications() {
    if (!m_observing)
        return;
    disconnect(m_defaultsObservation);
    NotificationCenter::defaultCenter().removeObserversFor(this);
    m_observing = false;
}

void MVSyncController::settingsChanged(const QString& key) {
    if (key != OLSyncTypePreferenceKey)
        return;
    const bool wifi = UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey) == kWiFiType;
    if (wifi && !m_serverEnabled)
        startSyncService();
    else if (!wifi && m_serverEnabled)
        stopSyncService();
}

void MVSyncController::startSyncService() {
    QMetaObject::invokeMethod(
        this, [this] { startSyncServiceNow(); }, Qt::QueuedConnection);
}

void MVSyncController::startSyncServiceNow() {
    if (m_serverEnabled || m_syncServiceUnavailable)
        return;
    m_changingConfiguration = true;
    Error error;
    if (m_syncServer->start(&error)) {
        m_serverEnabled = true;
        setCurrentStatus(tr("Starting sync service..."));
        if (m_delegate)
            m_delegate->syncControllerDidStartSyncServer(this);
        return; // changingConfiguration stays set until the advertisement reports
    }
    log(QStringLiteral("couldn't start sync listener: %1").arg(error.toString()));
    const QString port = QString::number(SyncServer::DefaultPort);
    const QString informative =
        tr("Unable to start sync listener on port %1. Check to make sure another copy of Keyloft isn't running. If so, "
           "quit that copy then go to Keyloft menu > Preferences > Sync tab, select another sync option, then select "
           "Desktop WiFi again to restart the listener.")
            .arg(port);
    if (m_alertPresenter)
        m_alertPresenter(error, informative);
    m_syncServiceUnavailable = true;
    m_changingConfiguration = false;
    setCurrentStatus(tr("Unable to start sync listener on port %1").arg(port));
}

void MVSyncController::stopSyncService() {
    m_changingConfiguration = true;
    m_syncServer->stop();
    m_changingConfiguration = false;
    m_serverEnabled = false;
    setCurrentStatus(tr("Sync service has been stopped"));
    if (m_delegate)
        m_delegate->syncControllerDidStopSyncServer(this);
}

void MVSyncController::reloadSyncService() {
    if (m_serverEnabled)
        stopSyncService();
    startSyncService();
}

void MVSyncController::syncServerReceivedConnectionFrom(SyncServer*, const QString& peer,
                                                        std::function<void()> completion) {
    later(this, [this, peer, completion] {
        log(QStringLiteral("WiFi sync requested by %1").arg(peer));
        setSyncInProgress(true);
        if (m_delegate)
            m_delegate->syncControllerDidStartOperation(this, 0, completion);
        else
            completion();
    });
}

void MVSyncController::syncServerDidStartOperation(SyncServer*, int) {
    later(this, [this] { m_serverInUse = true; });
}

void MVSyncController::syncServerDidEnterStep(SyncServer*, qint32 step) {
    later(this, [this, step] {
        if (step == 12)
            m_progress = 12.5;
        if (m_progressSteps.contains(step) && m_progress + 12.5 <= 100)
            m_progress += 12.5;
        m_progressMessage = SyncServiceV2::statusForStep(step);
        emit syncProgressChanged(m_progress);
    });
}

void MVSyncController::syncServerShouldUpdateProgressMessage(SyncServer*, const QString& text) {
    later(this, [this, text] { m_progressMessage = text; });
}

void MVSyncController::syncServerWarnWithError(SyncServer*, const Error& error) {
    later(this, [error] { log(QStringLiteral("Sync warning: %1").arg(error.toString())); });
}

void MVSyncController::syncServerDidEncounterError(SyncServer*, const Error& error) {
    m_syncInProgress = false; // at once, on the listener's thread
    later(this, [this, error] {
        emit syncInProgressChanged(false);
        if (m_delegate)
            m_delegate->syncControllerDidCompleteOperation(this, m_syncOperation, error);
        reloadSyncService();
    });
}

void MVSyncController::syncServerDidCompleteOperation(SyncServer*, int operation) {
    later(this, [this, operation] {
        setSyncInProgress(false);
        m_progress = 100;
        emit syncProgressChanged(m_progress);
        m_syncOperation = 1;
        if (m_delegate)
            m_delegate->syncControllerDidCompleteOperation(this, operation, Error());
        reloadSyncService();
    });
}

void MVSyncController::syncServerDidEnableBonjourWithName(SyncServer*, const QString& name) {
    later(this, [this, name] {
        m_changingConfiguration = false;
        setCurrentStatus(tr("Listening as %1 (port %2)").arg(name).arg(m_syncServer->port()));
    });
}

void MVSyncController::syncServerDidNotEnableBonjour(SyncServer*, const Error& error) {
    later(this, [this, error] {
        m_changingConfiguration = false;
        setCurrentStatus(tr("Bonjour disabled, check network configuration."));
        log(QStringLiteral("An error occurred while attempting to broadcast local mDNS service for WiFi sync: %1")
                .arg(error.toString()));
    });
}
