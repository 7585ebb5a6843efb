#include "KeyloftSyncState.h"

KeyloftSyncState& KeyloftSyncState::sharedState()
{
    static KeyloftSyncState state;
    return state;
}

KFSyncStatus KeyloftSyncState::keyloftCloudStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_cloudStatus;
}

void KeyloftSyncState::setKeyloftCloudStatus(const KFSyncStatus& status)
{
    std::lock_guard lock(m_mutex);
    m_cloudStatus = status;
}

int KeyloftSyncState::cloudServiceState() const
{
    std::lock_guard lock(m_mutex);
    return m_cloudState;
}

void KeyloftSyncState::setCloudServiceState(int state, const QString& message)
{
    std::lock_guard lock(m_mutex);
    m_cloudState = state;
    m_cloudStateMessage = message;
}

QString KeyloftSyncState::cloudServiceStateMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_cloudStateMessage;
}

QString KeyloftSyncState::cloudServiceStateIconName() const
{
    switch (cloudServiceState()) {
    case 6:
        return QStringLiteral("kfcloud.status.error.red");
    case 1:
    case 5:
        return QStringLiteral("kfcloud.status.offline");
    default:
        return QStringLiteral("kfcloud.status.okay");
    }
}

CloudServerConfiguration KeyloftSyncState::serverConfiguration() const
{
    std::lock_guard lock(m_mutex);
    return m_server;
}

void KeyloftSyncState::setServerConfiguration(const CloudServerConfiguration& configuration)
{
    std::lock_guard lock(m_mutex);
    m_server = configuration;
}
