#pragma once

#include "CloudServerConfiguration.h"
#include "KFSyncStatus.h"
#include "MVSyncConfiguration.h"

#include <mutex>

// The sync state of the running application: the configured service, the cloud service's
// status and the server it talks to. Thread-safe.
class KeyloftSyncState {
public:
    static KeyloftSyncState& sharedState();

    MVSyncConfiguration& syncConfiguration() { return m_configuration; }

    KFSyncStatus keyloftCloudStatus() const;
    void setKeyloftCloudStatus(const KFSyncStatus& status);
    // 0 to 7; 0 and 7 mean work is under way.
    int cloudServiceState() const;
    void setCloudServiceState(int state, const QString& message = {});
    QString cloudServiceStateMessage() const;
    // The name of the status image for the current cloud state.
    QString cloudServiceStateIconName() const;

    CloudServerConfiguration serverConfiguration() const;
    void setServerConfiguration(const CloudServerConfiguration& configuration);

private:
    MVSyncConfiguration m_configuration;
    mutable std::mutex m_mutex;
    KFSyncStatus m_cloudStatus;
    int m_cloudState = 3;
    QString m_cloudStateMessage;
    CloudServerConfiguration m_server;
};
