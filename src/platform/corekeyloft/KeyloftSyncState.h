#pragma once

#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/corekeyloft/Guarded.h"
#include "platform/corekeyloft/KFSyncStatus.h"
#include "platform/corekeyloft/MVSyncConfiguration.h"

#include <mutex>
#include <utility>

// The sync state of the running application: the configured service, the cloud service's
// status and the server it talks to. Thread-safe.
class KeyloftSyncState {
public:
    static KeyloftSyncState& sharedState();

    MVSyncConfiguration& syncConfiguration() { return m_configuration; }

    KFSyncStatus keyloftCloudStatus() const { return m_cloudStatus.get(); }
    void setKeyloftCloudStatus(const KFSyncStatus& status) { m_cloudStatus.set(status); }
    // 0 to 7; 0 and 7 mean work is under way.
    int cloudServiceState() const { return m_cloudState.get().first; }
    QString cloudServiceStateMessage() const { return m_cloudState.get().second; }
    void setCloudServiceState(int state, const QString& message = {}) { m_cloudState.set({state, message}); }
    // The name of the status image for the current cloud state.
    QString cloudServiceStateIconName() const;

    CloudServerConfiguration serverConfiguration() const { return m_server.get(); }
    void setServerConfiguration(const CloudServerConfiguration& configuration) { m_server.set(configuration); }

private:
    MVSyncConfiguration m_configuration;
    Guarded<KFSyncStatus> m_cloudStatus;
    Guarded<std::pair<int, QString>> m_cloudState{{3, QString()}};
    Guarded<CloudServerConfiguration> m_server;
};
