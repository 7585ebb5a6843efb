/*
 * Connects to a listening computer, greets it, and then works as a small file server on the local
 * store. After the welcome the roles turn round: the computer sends requests, and each gets one
 * reply in the order received. A file operation that fails is answered and the loop goes on, while
 * a channel error or an unexpected frame ends the exchange. Success needs a final message that
 * says ok and an acknowledgement that could be sent.
 */
#include "platform/corekeyloft/MVWiFiPeer.h"

#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/corekeyloft/MVSyncFileSystem.h"
#include "platform/corekeyloft/MVWiFiChannel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

MVWiFiPeer::MVWiFiPeer(QString store, QByteArray syncKey) : m_store(std::move(store)), m_key(std::move(syncKey)) {}

// A request's path, inside the store or empty (absolute paths and ".." are refused).
QString MVWiFiPeer::resolve(const QString& relative) const {
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(u'\\') || relative.contains(u'\0'))
        return {};
    // Empty parts are refused too, so "a//b" and "a/" fail just like "a/../b". Callers take an
    // empty result as a refusal.
    for (const QString& part : relative.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u"..")
            return {};
    return m_store + u'/' + relative;
}

bool MVWiFiPeer::sync(const QString& host, quint16 port, QString* error) {
    m_answered = 0;
    auto channel = MVWiFiChannel::connect(host, port, m_key, m_timeoutMs, error);
    if (!channel)
        return false;
    if (!channel->send(MVWiFiChannel::Hello,
                       MVWiFiChannel::pack({{QStringLiteral("protocol"), 1}, {QStringLiteral("device"), m_device}}),
                       error))
        return false;
    MVWiFiChannel::Frame frame;
    // The computer's user may have to agree first, so this one wait has its own, longer limit; the
    // normal timeout returns before any request is served.
    channel->setTimeoutMs(m_welcomeTimeoutMs);
    if (!channel->receive(&frame, error))
        return false;
    channel->setTimeoutMs(m_timeoutMs);
    if (frame.type == MVWiFiChannel::Refused) {
        if (error)
            *error = QString::fromUtf8(frame.payload);
        return false;
    }
    QJsonObject header;
    // The computer can end the exchange before welcoming it. That is a failure with the computer's
    // text, whatever its "ok" says.
    if (frame.type == MVWiFiChannel::Done && MVWiFiChannel::unpack(frame.payload, &header, nullptr)) {
        if (error)
            *error = header.value(u"error").toString();
        return false;
    }
    if (frame.type != MVWiFiChannel::Welcome) {
        if (error)
            *error = QStringLiteral("The computer did not welcome the exchange");
        return false;
    }
    return serve(*channel, error);
}

// Answers requests until the computer sends Done. Returning false from any point before that lets
// the guard below remove a lock file still recorded.
bool MVWiFiPeer::serve(MVWiFiChannel& channel, QString* error) {
    MVSyncFileSystem& fs = MVSyncFileSystem::defaultManager();
    // A lock this connection made is removed when the connection ends early, so the folder
    // is not blocked for the next exchange.
    QString lockMade;
    // Holds a reference, so it sees the value `lockMade` has at the moment of leaving. It is
    // declared after that string and therefore destroyed before it.
    struct LockGuard {
        QString& path;
        bool ended = false;
        ~LockGuard() {
            if (!ended && !path.isEmpty())
                MVSyncFileSystem::defaultManager().removeItem(path, nullptr);
        }
    } guard{lockMade};

    for (;;) {
        MVWiFiChannel::Frame frame;
        if (!channel.receive(&frame, error))
            return false;
        QJsonObject request;
        if (frame.type == MVWiFiChannel::Done) {
            // Set for a failed sync as well: once the computer has ended the exchange in order,
            // the lock file is left as it is.
            guard.ended = true;
            // The result isn't needed: if the payload can't be read, `request` stays empty, "ok"
            // reads as false and the exchange counts as failed.
            MVWiFiChannel::unpack(frame.payload, &request, nullptr);
            if (!request.value(u"ok").toBool()) {
                if (error)
                    *error = request.value(u"error").toString();
                return false;
            }
            return channel.send(MVWiFiChannel::Bye, MVWiFiChannel::pack({}), error);
        }
        QByteArray data;
        if (frame.type != MVWiFiChannel::Request || !MVWiFiChannel::unpack(frame.payload, &request, &data)) {
            if (error)
                *error = QStringLiteral("The computer sent a message that is not a request");
            return false;
        }
        const QString op = request.value(u"op").toString();
        const QString path = resolve(request.value(u"path").toString());
        const QString to = request.contains(u"to") ? resolve(request.value(u"to").toString()) : QString();
        // The hook gets the path as the computer sent it, before the check, and the index of the
        // request starting at 0.
        if (m_hook)
            m_hook(m_answered, op, request.value(u"path").toString());
        QJsonObject reply{{QStringLiteral("ok"), true}};
        QByteArray replyData;
        Error failure;
        // "to" counts only when the request has it. Path "a" with "to" set to "../b" is refused,
        // because the second one resolves to empty.
        bool ok = !path.isEmpty() && (!request.contains(u"to") || !to.isEmpty());
        if (!ok) {
            failure = Error(QStringLiteral("MVWiFiPeer"), 1, QStringLiteral("Refused path"),
                            QStringLiteral("The path is outside the sync folder"));
        } else if (op == u"exists") {
            reply.insert(QStringLiteral("value"), fs.fileExists(path));
        } else if (op == u"isdir") {
            reply.insert(QStringLiteral("value"), fs.isDirectory(path));
        } else if (op == u"mtime") {
            const QDateTime modified = fs.modificationDate(path);
            // Without a valid date the reply is still ok but has no "mtime", which is how the
            // computer can tell the two apart. A double holds today's millisecond counts exactly.
            if (modified.isValid())
                reply.insert(QStringLiteral("mtime"), double(modified.toMSecsSinceEpoch()));
        } else if (op == u"mkdir") {
            ok = fs.createDirectory(path, &failure);
        } else if (op == u"remove") {
            ok = fs.removeItem(path, &failure);
            // The computer has released its own lock. Forgetting it keeps the guard from later
            // deleting a lock that someone else made at the same path.
            if (ok && path == lockMade)
                lockMade.clear();
        } else if (op == u"move") {
            ok = fs.moveItem(path, to, &failure);
        } else if (op == u"copy") {
            ok = fs.copyItem(path, to, &failure);
        } else if (op == u"get") {
            ok = fs.readFile(path, &replyData, &failure);
        } else if (op == u"put" || op == u"link") {
            // Never over an existing file; the file appears whole or not at all.
            if (fs.fileExists(path)) {
                ok = false;
                failure = Error(QStringLiteral("MVWiFiPeer"), 2, QStringLiteral("File exists"),
                                QStringLiteral("%1 already exists").arg(request.value(u"path").toString()));
            } else {
                ok = fs.writeFile(path, data, &failure);
                // Only a "link" that creates the lock file is remembered; a "put" of the same name
                // is not cleaned up by the guard.
                if (ok && op == u"link" && QFileInfo(path).fileName() == MVSessionSyncManager::SyncLockFileName)
                    lockMade = path;
            }
        } else if (op == u"write") {
            // Unlike "put", this does not look for an existing file first.
            ok = fs.writeFile(path, data, &failure);
        } else {
            // An unknown operation gets an error reply with its name as the reason, and the
            // connection stays open.
            ok = false;
            failure = Error(QStringLiteral("MVWiFiPeer"), 3, QStringLiteral("Unknown request"), op);
        }
        if (!ok) {
            reply.insert(QStringLiteral("ok"), false);
            reply.insert(QStringLiteral("error"), failure.localizedDescription());
            reply.insert(QStringLiteral("reason"), failure.failureReason());
        }
        // Counted before sending, so `requestsAnswered` includes a request whose reply could not
        // be delivered.
        ++m_answered;
        if (!channel.send(MVWiFiChannel::Reply, MVWiFiChannel::pack(reply, replyData), error))
            return false;
    }
}
