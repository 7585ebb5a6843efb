/*
 * Listens on a loopback port, gathers the bytes of each connection in m_buffers until a whole
 * request is there, then records it and sends the canned answer. Reading is driven by socket
 * signals, so the test's thread must run its event loop for anything to be answered. Each
 * connection carries one request, since the server closes it after answering.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 for the statistics and release-feed clients: it records
// each request and answers every one with the same status and body.
class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };

    LoopbackHttpServer() {
        // No port is given, so the system picks a free one; clients have to get the address from
        // url().
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Applies to requests completed from now on; until it is called they get 200 with an empty
    // body.
    void answer(int status, const QByteArray& body = {}) {
        m_status = status;
        m_body = body;
    }
    const QList<Request>& requests() const { return m_requests; }

private:
    // Runs once per arriving chunk, so a request may take several calls. With headerEnd at 100 and
    // a Content-Length of 20, it waits until 124 bytes are there: head, four bytes of blank line,
    // body.
    void read(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = buffer.left(headerEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            // The header name with its colon is 15 characters; trimming also drops the '\r' left
            // by splitting at '\n'. Without this header the length stays 0 and the request ends at
            // the blank line.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
        m_requests.append({requestLine.value(0), requestLine.value(1), buffer.mid(headerEnd + 4, length)});
        // `buffer` refers to this entry, so it goes only after the body has been copied out.
        m_buffers.remove(socket);
        const QByteArray reason = m_status < 300 ? "OK" : "Error";
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reason + "\r\nContent-Length: " +
                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        // Closes once the pending answer is written; the disconnected signal then deletes the
        // socket.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
    int m_status = 200;
    QByteArray m_body;
};
