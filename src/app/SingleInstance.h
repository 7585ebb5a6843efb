#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// Keeps one Keyloft process per user: the first listens on a local socket in a folder only the
// user can enter (the runtime folder, else Keyloft's own under the cache folder); a later launch
// hands its arguments (addresses, sync-key files) to it and exits. Both ends check that the
// other is a process of the same user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket's path; empty when no private folder can be had (then there is no channel).
    static QString defaultServerName();
    // True for a folder (not a link) of this user that no one else may enter.
    static bool isPrivateFolder(const QString& folder);
    static bool peerIsSameUser(qintptr descriptor, uid_t expected);

    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends `arguments` to the running instance; true once it has confirmed them.
    bool sendToRunningInstance(const QStringList& arguments, int timeoutMs = 3000);
    // Starts listening; false when another instance answers or the socket cannot be made.
    bool listen();
    bool isListening() const;
    // The user whose processes are accepted; this process's by default.
    void setExpectedPeerUid(uid_t uid) { m_expectedPeerUid = uid; }

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    uid_t m_expectedPeerUid;
};
