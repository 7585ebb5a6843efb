#include "SingleInstance.h"

#include "Logging.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// A launch's arguments are a few paths and addresses; anything larger is refused.
constexpr qint64 MaxMessageSize = 256 * 1024;
constexpr char Acknowledgement = '\x01';

QByteArray encode(const QStringList& arguments) {
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << arguments;
    QByteArray message;
    QDataStream header(&message, QIODevice::WriteOnly);
    header << quint32(payload.size());
    return message + payload;
}
} // namespace

QString SingleInstance::defaultServerName() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return QStringLiteral("Keyloft-instance");
    return runtime + QStringLiteral("/Keyloft.instance");
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), m_serverName(serverName) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::sendToRunningInstance(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char reply = 0;
    return socket.getChar(&reply) && reply == Acknowledgement;
}

bool SingleInstance::listen() {
    if (m_server)
        return m_server->isListening();
    {
        // A socket file left by a process that died is taken over; a live one is not.
        QLocalSocket probe;
        probe.connectToServer(m_serverName);
        if (probe.waitForConnected(500))
            return false;
    }
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        qCWarning(lcApp).noquote() << "Unable to listen for other launches:" << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        }
    });
    return true;
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    if (socket->bytesAvailable() < qint64(sizeof(quint32)))
        return;
    QDataStream header(socket->peek(sizeof(quint32)));
    quint32 size = 0;
    header >> size;
    if (size > MaxMessageSize) {
        qCWarning(lcApp) << "Refused an oversized message from another launch";
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(sizeof(quint32) + size))
        return;
    socket->read(sizeof(quint32));
    QDataStream stream(socket->read(size));
    QStringList arguments;
    stream >> arguments;
    if (stream.status() != QDataStream::Ok) {
        socket->abort();
        return;
    }
    socket->putChar(Acknowledgement);
    socket->flush();
    qCInfo(lcApp) << "Another launch handed over" << arguments.size() << "arguments";
    emit argumentsReceived(arguments);
}
