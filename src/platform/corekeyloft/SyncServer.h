#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/MVSyncManagerDelegate.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class MVLocalFolderSyncManager;
class MVSessionManager;
class MVWiFiAdvertiser;
class SealbaseManager;

// The texts of the Desktop WiFi exchange's steps.
class SyncServiceV2 {
public:
    static QString statusForStep(int step);
};

class SyncServer;

// What the Desktop WiFi listener reports, from its own threads. Every member has an empty
// default, as for a delegate that does not answer it.
class SyncServerDelegate {
public:
    virtual ~SyncServerDelegate() = default;
    // A peer proved the key; the exchange waits until `completion` is called.
    virtual void syncServerReceivedConnectionFrom(SyncServer*, const QString& peer, std::function<void()> completion) {
        (void)peer;
        completion();
    }
    virtual void syncServerDidStartOperation(SyncServer*, int operation) { (void)operation; }
    virtual void syncServerDidEnterStep(SyncServer*, qint32 step) { (void)step; }
    virtual void syncServerShouldUpdateProgressMessage(SyncServer*, const QString& text) { (void)text; }
    virtual void syncServerWarnWithError(SyncServer*, const Error& error) { (void)error; }
    virtual void syncServerDidEncounterError(SyncServer*, const Error& error) { (void)error; }
    virtual void syncServerDidCompleteOperation(SyncServer*, int operation) { (void)operation; }
    virtual void syncServerDidEnableBonjourWithName(SyncServer*, const QString& name) { (void)name; }
    virtual void syncServerDidNotEnableBonjour(SyncServer*, const Error& error) { (void)error; }
    virtual QString directoryURLForTemporaryDocuments() { return {}; }
};

// The Desktop WiFi listener: a TCP port (57419 unless the setting MVWiFiSyncPort names another)
// advertised over DNS-SD as _keyloft-sync._tcp. A mobile device connects, both ends prove the
// sync key through TLS 1.3 with a pre-shared key derived from it, and the device answers the
// file requests of this computer's folder engine on its own sync folder: the exchange is a
// folder sync whose folder lives on the device. One exchange at a time.
class SyncServer : private MVSyncManagerDelegate {
public:
    static constexpr quint16 DefaultPort = 57419;
    static const QString PortSetting; // "MVWiFiSyncPort"
    static const QString ServiceType; // "_keyloft-sync._tcp"
    static const QString ErrorDomain; // "SyncServerErrorDomain"
    // The steps of an exchange, in their order.
    enum Step : qint32 {
        StepConnected = 12,
        StepLocked = 15,
        StepApplying = 16,
        StepSentChanges = 37,
        StepSentMetadata = 41,
        StepUnlocked = 42,
        StepFinished = 44
    };
    static const QString BusyText;

    explicit SyncServer(bool bonjourDiscovery);
    ~SyncServer() override;

    void setDelegate(SyncServerDelegate* delegate) { m_delegate = delegate; }
    void setDbManager(SealbaseManager* manager) { m_db = manager; }
    void setSessionManager(std::shared_ptr<MVSessionManager> manager);
    // 0 reads the setting (default 57419); tests give 0 to the setting for a free port.
    void setPort(quint16 port) { m_requestedPort = port; }
    quint16 port() const { return m_port; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    void setMaxFrameBytes(quint32 bytes) { m_maxFrame = bytes; }
    void setAdvertiser(std::unique_ptr<MVWiFiAdvertiser> advertiser);

    bool start(Error* error);
    // Stops listening and ends a running exchange (its apply is rolled back); returns when done.
    void stop();
    bool isListening() const { return m_listenFd >= 0; }
    bool exchangeRunning() const { return m_busy.load(); }
    void cancelSync();
    bool pulledChanges() const { return m_pulled.load(); }

private:
    friend class MVWiFiRemoteFileSystem;
    void acceptLoop();
    void refuse(int fd);
    void exchange(int fd);
    void enterStep(qint32 step);
    std::shared_ptr<MVSessionManager> sessionManager() const;
    Error exchangeError(const QString& description, const QString& reason) const;

    void syncManagerDidStartOperation(MVSessionSyncManager*, int, std::function<void()> completion) override;
    void syncManagerDidAdvanceOperation(MVSessionSyncManager*, int, double, const QString& status) override;
    bool respondsToUpdateSyncProgressStatus() const override { return true; }
    void syncManagerUpdateSyncProgressStatus(MVSessionSyncManager*, const QString& status) override;
    void syncManagerWarningError(MVSessionSyncManager*, const Error& error) override;
    QString directoryURLForTemporaryDocuments() override;

    SyncServerDelegate* m_delegate = nullptr;
    SealbaseManager* m_db = nullptr;
    mutable std::mutex m_mutex;
    std::shared_ptr<MVSessionManager> m_sessionManager;
    std::unique_ptr<MVWiFiAdvertiser> m_advertiser;
    quint16 m_requestedPort = 0;
    quint16 m_port = 0;
    int m_timeoutMs;
    quint32 m_maxFrame;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_pulled{false};
    std::atomic<MVLocalFolderSyncManager*> m_transport{nullptr};
    qint32 m_lastStep = 0;
    std::thread m_acceptThread;
    std::thread m_exchangeThread;
};
