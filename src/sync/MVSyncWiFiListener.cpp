/*
 * Starts and stops the sync server as the stored sync type changes, and posts the server's reports
 * to the main thread. The server calls the controller, the controller calls in here, and later()
 * queues the work that updates the controller's progress and calls its document delegate. An
 * exchange runs from receivedConnectionFrom through the step reports to didCompleteOperation or
 * didEncounterError, and both of these ends reload the listener. m_serverEnabled and
 * m_syncServiceUnavailable decide whether a queued start goes ahead.
 */
#include "sync/MVSyncWiFiListener.h"

#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/SyncServer.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QPointer>

namespace {
const QString kWiFiType = QStringLiteral("OLSyncTypeWiFi");

// The listener's texts keep the controller's translation context.
QString tr(const char* text) {
    return QCoreApplication::translate("MVSyncController", text);
}

void log(const QString& text) {
    MVLogger::sharedLogger().addTextToLog(text);
}

// Runs `block` on the main thread unless the controller is gone by then.
template <typename Block> void later(MVSyncController* controller, Block block) {
    // The guard watches the controller, not the listener. A block that captures the listener
    // therefore relies on the listener living as long as the controller does.
    QPointer<MVSyncController> self(controller);
    MainThread::post([self, block] {
        if (self)
            block();
    });
}
} // namespace

MVSyncWiFiListener::MVSyncWiFiListener(MVSyncController* controller)
    : m_controller(controller), m_server(std::make_unique<SyncServer>(true)) {
    // Reports go to the controller rather than to this object, and come back through its
    // syncServer methods.
    m_server->setDelegate(controller);
}

// Defined here because the header only declares SyncServer, and unique_ptr needs the complete type
// to delete it.
MVSyncWiFiListener::~MVSyncWiFiListener() = default;

void MVSyncWiFiListener::setCurrentStatus(const QString& status) {
    if (status == m_statusText)
        return;
    // Stored before the notification is posted, so an observer that reads statusText gets the new
    // text. An unchanged text posts nothing.
    m_statusText = status;
    NotificationCenter::defaultCenter().post(MVSyncControllerSyncStatusNotification, m_controller);
}

void MVSyncWiFiListener::startObserving() {
    if (m_observing)
        return;
    m_observing = true;
    // The connection is kept so that stopObserving can cut exactly this one. With the controller
    // as context, Qt also drops it when the controller is destroyed.
    m_defaultsObservation = QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged, m_controller,
                                             [this](const QString& key) { settingsChanged(key); });
}

void MVSyncWiFiListener::stopObserving() {
    if (!m_observing)
        return;
    QObject::disconnect(m_defaultsObservation);
    // This removes the controller's notification observers as a whole, not just ones added by this
    // class, which adds none itself.
    NotificationCenter::defaultCenter().removeObserversFor(m_controller);
    m_observing = false;
}

void MVSyncWiFiListener::settingsChanged(const QString& key) {
    if (key != OLSyncTypePreferenceKey)
        return;
    // The stored type is compared with the server's state, so writing the same type again neither
    // restarts nor stops a running listener.
    const bool wifi = UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey) == kWiFiType;
    if (wifi && !m_serverEnabled)
        start();
    else if (!wifi && m_serverEnabled)
        stop();
}

void MVSyncWiFiListener::start() {
    // Queued, so startNow runs after the caller has returned. Two starts in a row do no harm: the
    // second finds m_serverEnabled set and returns.
    QMetaObject::invokeMethod(
        m_controller, [this] { startNow(); }, Qt::QueuedConnection);
}

void MVSyncWiFiListener::startNow() {
    if (m_serverEnabled || m_syncServiceUnavailable)
        return;
    m_changingConfiguration = true;
    Error error;
    if (m_server->start(&error)) {
        // Set before the status and the delegate call, so code that reacts to either already sees
        // the server as enabled.
        m_serverEnabled = true;
        setCurrentStatus(tr("Starting sync service..."));
        if (MVSyncControllerDelegate* delegate = m_controller->delegate())
            delegate->syncControllerDidStartSyncServer(m_controller);
        return; // changingConfiguration stays set until the advertisement reports
    }
    log(QStringLiteral("couldn't start sync listener: %1").arg(error.toString()));
    const QString port = QString::number(SyncServer::DefaultPort);
    const QString informative =
        tr("Unable to start sync listener on port %1. Check to make sure another copy of Keyloft isn't running. If so, "
           "quit that copy then go to Keyloft menu > Preferences > Sync tab, select another sync option, then select "
           "Desktop WiFi again to restart the listener.")
            .arg(port);
    MVMacAlertController alert(error.localizedDescription(), informative, MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert();
    // From here on each start returns at once, whether it comes from a settings change or a
    // reload, until setSyncServiceUnavailable(false) is called.
    m_syncServiceUnavailable = true;
    m_changingConfiguration = false;
    setCurrentStatus(tr("Unable to start sync listener on port %1").arg(port));
}

void MVSyncWiFiListener::stop() {
    m_changingConfiguration = true;
    m_server->stop();
    // Cleared here as well because a stop can arrive before the Bonjour report that would
    // otherwise clear it.
    m_changingConfiguration = false;
    m_serverEnabled = false;
    setCurrentStatus(tr("Sync service has been stopped"));
    if (MVSyncControllerDelegate* delegate = m_controller->delegate())
        delegate->syncControllerDidStopSyncServer(m_controller);
}

void MVSyncWiFiListener::reload() {
    // stop() clears m_serverEnabled at once, which lets the queued startNow pass its guard. When
    // the server is not enabled, this is a plain start.
    if (m_serverEnabled)
        stop();
    start();
}

void MVSyncWiFiListener::receivedConnectionFrom(const QString& peer, std::function<void()> completion) {
    MVSyncController* c = m_controller;
    later(c, [c, peer, completion] {
        log(QStringLiteral("WiFi sync requested by %1").arg(peer));
        c->setSyncInProgress(true);
        if (c->m_delegate)
            c->m_delegate->syncControllerDidStartOperation(c, 0, completion);
        else
            completion();
    });
}

void MVSyncWiFiListener::didStartOperation() {
    // The end reports leave this flag set; it is cleared through setInUse.
    later(m_controller, [this] { m_inUse = true; });
}

void MVSyncWiFiListener::didEnterStep(qint32 step) {
    MVSyncController* c = m_controller;
    later(c, [this, c, step] {
        // Step 12 restarts the count, and since it is also in m_progressSteps it moves on to 25 in
        // the same call. The steps 15, 16, 37, 41, 42 and 44 then give 37.5, 50, 62.5, 75, 87.5
        // and 100. A repeated step adds again, but the check keeps the sum from passing 100.
        if (step == 12)
            c->m_progress = 12.5;
        if (m_progressSteps.contains(step) && c->m_progress + 12.5 <= 100)
            c->m_progress += 12.5;
        c->m_progressMessage = SyncServiceV2::statusForStep(step);
        emit c->syncProgressChanged(c->m_progress);
    });
}

void MVSyncWiFiListener::shouldUpdateProgressMessage(const QString& text) {
    MVSyncController* c = m_controller;
    later(c, [c, text] { c->m_progressMessage = text; });
}

void MVSyncWiFiListener::warnWithError(const Error& error) {
    later(m_controller, [error] { log(QStringLiteral("Sync warning: %1").arg(error.toString())); });
}

void MVSyncWiFiListener::didEncounterError(const Error& error) {
    MVSyncController* c = m_controller;
    c->m_syncInProgress = false; // at once, on the listener's thread
    later(c, [this, c, error] {
        // The flag itself was cleared above, so only the signal remains to be sent, and it goes
        // out on the main thread.
        emit c->syncInProgressChanged(false);
        if (c->m_delegate)
            c->m_delegate->syncControllerDidCompleteOperation(c, c->m_syncOperation, error);
        reload();
    });
}

void MVSyncWiFiListener::didCompleteOperation(int operation) {
    MVSyncController* c = m_controller;
    later(c, [this, c, operation] {
        c->setSyncInProgress(false);
        c->m_progress = 100;
        emit c->syncProgressChanged(c->m_progress);
        // The delegate below gets the operation from the report, while m_syncOperation is what a
        // later error report would pass on.
        c->m_syncOperation = 1;
        if (c->m_delegate)
            c->m_delegate->syncControllerDidCompleteOperation(c, operation, Error());
        reload();
    });
}

void MVSyncWiFiListener::didEnableBonjourWithName(const QString& name) {
    later(m_controller, [this, name] {
        m_changingConfiguration = false;
        // The port is read when the block runs, from the server itself, and not from the report.
        setCurrentStatus(tr("Listening as %1 (port %2)").arg(name).arg(m_server->port()));
    });
}

void MVSyncWiFiListener::didNotEnableBonjour(const Error& error) {
    later(m_controller, [this, error] {
        m_changingConfiguration = false;
        setCurrentStatus(tr("Bonjour disabled, check network configuration."));
        log(QStringLiteral("An error occurred while attempting to broadcast local mDNS service for WiFi sync: %1")
                .arg(error.toString()));
    });
}
