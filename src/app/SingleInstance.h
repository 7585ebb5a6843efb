#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps one Keyloft process per user: the first listens on a local socket in the runtime folder;
// a later launch hands its arguments (addresses, sync-key files) to it and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static QString defaultServerName();

    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Sends `arguments` to the running instance; true once it has confirmed them.
    bool sendToRunningInstance(const QStringList& arguments, int timeoutMs = 3000);
    // Starts listening; false when another instance answers or the socket cannot be made.
    bool listen();
    bool isListening() const;

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void readFrom(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};
