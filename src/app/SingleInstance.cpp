/*
 * Passes a later launch's arguments to the process already running, over a local socket. The
 * sender connects, checks the peer's user, writes one message made by encode() and waits for a
 * single acknowledgement byte; the receiver's readFrom() collects the message, answers and emits
 * argumentsReceived. A caller tries sendToRunningInstance() first and calls listen() when that
 * returns false. With an empty server name both return false.
 */
#include "app/SingleInstance.h"

#include "platform/foundation/Logging.h"

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A launch's arguments are a few paths and addresses; anything larger is refused.
constexpr qint64 MaxMessageSize = 256 * 1024;
constexpr char Acknowledgement = '\x01';

// The message is a 4-byte payload length followed by the payload, so the reader knows how much to
// wait for. For the single argument "a" the payload is 10 bytes (count 4, string length 4, one
// UTF-16 unit 2) and the message 14.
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

bool SingleInstance::isPrivateFolder(const QString& folder) {
    if (folder.isEmpty())
        return false;
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    // 077 covers the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // fails. A link fails S_ISDIR because lstat() does not follow it.
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString SingleInstance::defaultServerName() {
    // The socket lives only where no other user can reach or replace it: the runtime folder,
    // else a folder of our own under the cache folder. With neither, there is no channel.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime + QStringLiteral("/Keyloft.instance");
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = cache + QStringLiteral("/Keyloft");
    if (!QFileInfo::exists(folder)) {
        // mkpath() makes the parent; mkdir() then creates the folder itself with no group or other
        // access from its first moment. Failures are not tested here because the isPrivateFolder()
        // call below catches them.
        QDir().mkpath(cache);
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    if (!isPrivateFolder(folder)) {
        qCWarning(lcApp).noquote() << "No private folder for the single-instance channel at" << folder;
        return QString();
    }
    return folder + QStringLiteral("/Keyloft.instance");
}

bool SingleInstance::peerIsSameUser(qintptr descriptor, uid_t expected) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // The kernel supplies these credentials; they are not something the peer writes into the
    // socket.
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return length == sizeof credentials && credentials.uid == expected;
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), m_serverName(serverName), m_expectedPeerUid(::geteuid()) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::sendToRunningInstance(const QStringList& arguments, int timeoutMs) {
    if (m_serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!peerIsSameUser(socket.socketDescriptor(), m_expectedPeerUid)) {
        qCWarning(lcApp) << "Refused to hand arguments to a process of another user";
        return false;
    }
    socket.write(encode(arguments));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // timeoutMs bounds each wait, not the whole call: connecting, writing and waiting for the
    // reply at 3000 each can add up to about 9 seconds.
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
    if (m_serverName.isEmpty())
        return false;
    {
        // A socket file left by a process that died is taken over; a live one is not.
        QLocalSocket probe;
        // The probe has to come before removeServer(), which would delete the socket file of a
        // live instance as well.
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
            if (!peerIsSameUser(socket->socketDescriptor(), m_expectedPeerUid)) {
                qCWarning(lcApp) << "Refused a connection from a process of another user";
                socket->abort();
                socket->deleteLater();
                continue;
            }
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
    // readyRead can fire with part of a message, so the length is peeked and stays in the buffer
    // until everything has come. With a length of 10, a call that finds 9 bytes returns and one
    // that finds 14 goes on.
    QDataStream header(socket->peek(sizeof(quint32)));
    quint32 size = 0;
    header >> size;
    // Tested before waiting for the payload, so an oversized one is not collected first; a length
    // of exactly 262144 still passes.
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
    // The reply goes out before the signal, so the sender is not kept waiting by what the
    // receivers do. A list that could not be decoded gets no reply, and the sender returns false.
    socket->putChar(Acknowledgement);
    socket->flush();
    qCInfo(lcApp) << "Another launch handed over" << arguments.size() << "arguments";
    emit argumentsReceived(arguments);
}
