// The Desktop WiFi side of the sync controller: it forwards to its listener.
#include "platform/corekeyloft/SyncServer.h"
#include "sync/MVSyncController.h"
#include "sync/MVSyncWiFiListener.h"

// The listener keeps ownership of the server through its unique_ptr, so callers must not delete
// this pointer.
SyncServer* MVSyncController::syncServer() const {
    return m_wifi->server();
}
bool MVSyncController::serverEnabled() const {
    return m_wifi->serverEnabled();
}
bool MVSyncController::changingConfiguration() const {
    return m_wifi->changingConfiguration();
}
bool MVSyncController::syncServiceUnavailable() const {
    return m_wifi->syncServiceUnavailable();
}
// While this flag is true, startNow returns before it touches the server. After a failed start it
// has to be set to false here before startSyncService can try again.
void MVSyncController::setSyncServiceUnavailable(bool unavailable) {
    m_wifi->setSyncServiceUnavailable(unavailable);
}
QList<qint32> MVSyncController::progressSteps() const {
    return m_wifi->progressSteps();
}
// Answers the same stored string as statusText, so the two cannot differ.
QString MVSyncController::currentStatus() const {
    return m_wifi->statusText();
}
QString MVSyncController::statusText() const {
    return m_wifi->statusText();
}
void MVSyncController::startObservingNotifications() {
    m_wifi->startObserving();
}
void MVSyncController::stopObservingNotifications() {
    m_wifi->stopObserving();
}
bool MVSyncController::isObservingNotifications() const {
    return m_wifi->isObserving();
}

// The start is queued on the controller's event loop, so serverEnabled can still be false when
// this returns. stopSyncService, by contrast, does its work before it returns.
void MVSyncController::startSyncService() {
    m_wifi->start();
}
void MVSyncController::stopSyncService() {
    m_wifi->stop();
}
void MVSyncController::reloadSyncService() {
    m_wifi->reload();
}

// The completion is only passed along here. The listener hands it to the document's delegate, or
// runs it itself when there is no delegate.
void MVSyncController::syncServerReceivedConnectionFrom(SyncServer*, const QString& peer,
                                                        std::function<void()> completion) {
    m_wifi->receivedConnectionFrom(peer, std::move(completion));
}
// The operation number is dropped, because this report only marks the listener as in use. The
// document hears of the start through the connection report above.
void MVSyncController::syncServerDidStartOperation(SyncServer*, int) {
    m_wifi->didStartOperation();
}
void MVSyncController::syncServerDidEnterStep(SyncServer*, qint32 step) {
    m_wifi->didEnterStep(step);
}
void MVSyncController::syncServerShouldUpdateProgressMessage(SyncServer*, const QString& text) {
    m_wifi->shouldUpdateProgressMessage(text);
}
void MVSyncController::syncServerWarnWithError(SyncServer*, const Error& error) {
    m_wifi->warnWithError(error);
}
// Unlike a warning, which is only logged, an error ends the operation for the document and reloads
// the listener.
void MVSyncController::syncServerDidEncounterError(SyncServer*, const Error& error) {
    m_wifi->didEncounterError(error);
}
void MVSyncController::syncServerDidCompleteOperation(SyncServer*, int operation) {
    m_wifi->didCompleteOperation(operation);
}
void MVSyncController::syncServerDidEnableBonjourWithName(SyncServer*, const QString& name) {
    m_wifi->didEnableBonjourWithName(name);
}
void MVSyncController::syncServerDidNotEnableBonjour(SyncServer*, const Error& error) {
    m_wifi->didNotEnableBonjour(error);
}
