#include "MVSessionManager.h"

#include "MVSession.h"

MVSessionManager::MVSessionManager(SealbaseManager* manager, MVSession* session)
    : m_manager(manager)
    , m_session(session)
{
}

QByteArray MVSessionManager::getSyncKey() const
{
    return {};
}

QString MVSessionManager::getSyncUsername() const
{
    return {};
}

bool MVSessionManager::sessionRunning() const
{
    return (m_session ? *m_session : MVSession::sharedSession()).isSessionRunning();
}
