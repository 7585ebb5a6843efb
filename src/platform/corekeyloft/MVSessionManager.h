#pragma once

#include <QByteArray>
#include <QString>

class MVSession;
class SealbaseManager;

// The local sync bookkeeping of one database. Until a sync key is set up there is none to
// give: getSyncKey answers empty data.
class MVSessionManager {
public:
    explicit MVSessionManager(SealbaseManager* manager, MVSession* session = nullptr);

    SealbaseManager* sealbaseManager() const { return m_manager; }

    QByteArray getSyncKey() const;
    QString getSyncUsername() const;
    // True while the session is attached to the database (started and not detached).
    bool sessionRunning() const;

private:
    SealbaseManager* m_manager;
    MVSession* m_session;
};
