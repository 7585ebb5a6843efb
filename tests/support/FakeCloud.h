/*
 * Runs the fake server as a child python3 process and learns its port from the first line it
 * prints; configuration() and origin() then point clients at that port. Test switches and the list
 * of requests travel over plain HTTP to /_control, through a network manager made for each
 * exchange, so they need a start() that returned true.
 */
#pragma once

#include "platform/corekeyloft/CloudServerConfiguration.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStringList>

// The fake Keyloft Cloud server (a Python http.server on 127.0.0.1) in a process of its own.
class FakeCloud {
public:
    ~FakeCloud() { stop(); }

    // `arguments` go to the server (for example "--tls", a certificate and its key).
    bool start(const QStringList& arguments = {}) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), QStringList{QStringLiteral(KEYLOFT_FAKE_CLOUD)} + arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        // Output may arrive in pieces, so the loop goes on until a whole line is there. Each wait
        // has its own ten seconds, and the server ending early also makes start() fail.
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(10000))
                return false;
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        // Skips the five characters of "PORT ", so "PORT 8080" gives 8080; text that is no number
        // gives 0, which counts as a failed start.
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int port() const { return m_port; }
    CloudServerConfiguration configuration() const {
        CloudServerConfiguration configuration(QStringLiteral("127.0.0.1"), false, true, false);
        configuration.setPort(m_port);
        return configuration;
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // The test switches; they never go through the client under test.
    void control(const QJsonObject& request) { exchange("POST", QJsonDocument(request).toJson()); }
    void normal() { control({{QStringLiteral("mode"), QStringLiteral("normal")}}); }
    QJsonArray requests() { return QJsonDocument::fromJson(exchange("GET", {})).object().value("requests").toArray(); }

private:
    QByteArray exchange(const QByteArray& verb, const QByteArray& body) {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(origin() + QStringLiteral("/_control")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = nam.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Blocks the caller until the reply has finished, while events of this thread go on being
        // handled. A failed request isn't reported: requests() then finds no JSON and returns an
        // empty array.
        loop.exec();
        const QByteArray answer = reply->readAll();
        delete reply;
        return answer;
    }

    QProcess m_process;
    int m_port = 0;
};
