#pragma once

#include "MVSyncControllerDelegate.h"

#include <QObject>
#include <QString>

class SealbaseManager;

// The application's one sync controller: it runs the Desktop WiFi listener and the manual sync
// operations against the document's database.
class MVSyncController : public QObject {
    Q_OBJECT
public:
    static MVSyncController* sharedController();

    explicit MVSyncController(QObject* parent = nullptr);
    ~MVSyncController() override;

    MVSyncControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(MVSyncControllerDelegate* delegate) { m_delegate = delegate; }
    SealbaseManager* sealbaseManager() const { return m_manager; }
    void setSealbaseManager(SealbaseManager* manager) { m_manager = manager; }

    void startSyncService();
    // Stops the listener, sets the status text and tells the delegate.
    void stopSyncService();
    bool serverEnabled() const { return m_serverEnabled; }
    bool syncInProgress() const { return m_syncInProgress; }
    QString statusText() const { return m_statusText; }

    void startObservingNotifications();
    void stopObservingNotifications();
    bool isObservingNotifications() const { return m_observing; }

private:
    MVSyncControllerDelegate* m_delegate = nullptr;
    SealbaseManager* m_manager = nullptr;
    bool m_serverEnabled = false;
    bool m_syncInProgress = false;
    bool m_observing = false;
    QString m_statusText;
};
