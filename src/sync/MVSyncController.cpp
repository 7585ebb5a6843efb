#include "MVSyncController.h"

#include "NotificationCenter.h"

MVSyncController* MVSyncController::sharedController() {
    static MVSyncController* controller = new MVSyncController;
    return controller;
}

MVSyncController::MVSyncController(QObject* parent) : QObject(parent) {}

MVSyncController::~MVSyncController() {
    if (m_observing)
        NotificationCenter::defaultCenter().removeObserversFor(this);
}

void MVSyncController::startSyncService() {
    m_serverEnabled = true;
}

void MVSyncController::stopSyncService() {
    m_serverEnabled = false;
    m_statusText = tr("Sync service has been stopped");
    if (m_delegate)
        m_delegate->syncControllerDidStopSyncServer(this);
}

void MVSyncController::startObservingNotifications() {
    m_observing = true;
}

void MVSyncController::stopObservingNotifications() {
    if (!m_observing)
        return;
    NotificationCenter::defaultCenter().removeObserversFor(this);
    m_observing = false;
}
