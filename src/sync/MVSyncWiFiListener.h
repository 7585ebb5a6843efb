#pragma once

#include "platform/foundation/Error.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>

class MVSyncController;
class SyncServer;

// The Desktop WiFi side of the sync controller: the listener's start and stop as the
// sync type changes, its status texts, and its exchange reports turned into the
// controller's start report, progress and end report. The listener's delegate is the
// controller, which hands its reports here.
class MVSyncWiFiListener {
public:
    explicit MVSyncWiFiListener(MVSyncController* controller);
    ~MVSyncWiFiListener();
    MVSyncWiFiListener(const MVSyncWiFiListener&) = delete;
    MVSyncWiFiListener& operator=(const MVSyncWiFiListener&) = delete;

    SyncServer* server() const { return m_server.get(); }
    bool serverEnabled() const { return m_serverEnabled; }
    bool changingConfiguration() const { return m_changingConfiguration; }
    bool syncServiceUnavailable() const { return m_syncServiceUnavailable; }
    void setSyncServiceUnavailable(bool unavailable) { m_syncServiceUnavailable = unavailable; }
    // Whether the running operation is the listener's exchange.
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }
    QList<qint32> progressSteps() const { return m_progressSteps; }
    QString statusText() const { return m_statusText; }

    void startObserving();
    void stopObserving();
    bool isObserving() const { return m_observing; }

    void start();
    void stop();
    void reload();

    void receivedConnectionFrom(const QString& peer, std::function<void()> completion);
    void didStartOperation();
    void didEnterStep(qint32 step);
    void shouldUpdateProgressMessage(const QString& text);
    void warnWithError(const Error& error);
    void didEncounterError(const Error& error);
    void didCompleteOperation(int operation);
    void didEnableBonjourWithName(const QString& name);
    void didNotEnableBonjour(const Error& error);

private:
    void setCurrentStatus(const QString& status);
    void settingsChanged(const QString& key);
    void startNow();

    MVSyncController* m_controller;
    std::unique_ptr<SyncServer> m_server;
    bool m_serverEnabled = false;
    bool m_observing = false;
    QString m_statusText;
    bool m_changingConfiguration = false;
    bool m_syncServiceUnavailable = false;
    bool m_inUse = false;
    QList<qint32> m_progressSteps{12, 15, 16, 37, 41, 42, 44};
    QMetaObject::Connection m_defaultsObservation;
};
