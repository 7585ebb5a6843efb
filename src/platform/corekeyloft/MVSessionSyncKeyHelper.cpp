#include "MVSessionSyncKeyHelper.h"

#include "CoreKeyloftConstants.h"
#include "MVSession.h"
#include "MVSessionManager.h"

QByteArray MVSessionSyncKeyHelper::generateSyncKey() {
    return MVSessionManager::generateSyncKey();
}

MVSessionManager* MVSessionSyncKeyHelper::manager() const {
    return m_manager ? m_manager : MVSession::sharedSession().sessionClient().sessionManager().get();
}

bool MVSessionSyncKeyHelper::setSyncKey(const QByteArray& key, Error* error) {
    MVSessionManager* m = manager();
    if (!m)
        return Error::set(error, MVSessionClient::noSyncKeyError());
    return m->setSyncKey(key, error);
}

bool MVSessionSyncKeyHelper::syncKeyExists() const {
    MVSessionManager* m = manager();
    return m && m->syncKeyExists();
}

bool MVSessionSyncKeyHelper::deleteSyncKey(Error* error) {
    MVSessionManager* m = manager();
    return !m || m->deleteSyncKeyChangesetRemotesAndChangesetDb(error);
}
