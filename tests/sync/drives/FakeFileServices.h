/*
 * Runs the fake file services as a child process and gives tests a blocking way to talk to them.
 * start() has to succeed first, since it learns the port that base(), and through it the settings
 * and the requests, depend on. Tests then change the server's behaviour with control() and look at
 * what it holds with state(), while browse() plays the user at the sign-in page.
 */
#pragma once

#include "platform/foundation/UserDefaults.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>

// The stand-in for Dropbox and Google Drive, a Python process of its own on 127.0.0.1.
class FakeServices {
public:
    bool start() {
        m_process.setProgram(QStringLiteral("python3"));
        m_process.setArguments({QStringLiteral(KEYLOFT_FAKE_FILE_SERVICES)});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000))
            return false;
        // The script's first output line is its port; text that is no number gives 0 and counts as
        // a failed start.
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }
    void stop() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    ~FakeServices() { stop(); }

    // The services' addresses in the settings, pointed at this server; a short timeout.
    void pointSettingsHere() {
        UserDefaults& d = UserDefaults::standard();
        d.setString(QStringLiteral("MVDropboxAPIURLKey"), base());
        d.setString(QStringLiteral("MVDropboxContentURLKey"), base());
        d.setString(QStringLiteral("MVDropboxAuthorizeURLKey"), base() + QStringLiteral("/oauth2/authorize"));
        d.setString(QStringLiteral("MVDropboxTokenURLKey"), base() + QStringLiteral("/oauth2/token"));
        d.setString(QStringLiteral("MVDriveAPIURLKey"), base());
        d.setString(QStringLiteral("MVDriveAuthorizeURLKey"), base() + QStringLiteral("/o/oauth2/v2/auth"));
        d.setString(QStringLiteral("MVDriveTokenURLKey"), base() + QStringLiteral("/token"));
        // The tests' slow values are set around this limit: 1.5 is expected to stay within it, 3.5
        // to run past it.
        d.setString(QStringLiteral("MVRemoteSyncTimeoutKey"), QStringLiteral("2000"));
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    QJsonObject request(const QByteArray& verb, const QString& path, const QJsonObject& body = {}) {
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(base() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply* reply = nam.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
        // The local loop makes the call blocking while this thread's other events still run. nam
        // is declared before the reply, which is deleted before nam goes.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // An answer that is not a JSON object, or no answer at all, comes back as an empty object.
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return answer;
    }
    void control(const QJsonObject& change) { request("POST", QStringLiteral("/_control"), change); }
    QJsonObject state() { return request("GET", QStringLiteral("/_state")); }

private:
    QProcess m_process;
    int m_port = 0;
};

// Acts as the user's browser: loads the authorisation page, which answers with the
// redirect; with `follow` the redirect is followed to Keyloft's listener, otherwise its
// address is handed back.
inline QUrl browse(const QUrl& page, bool follow) {
    QNetworkAccessManager nam;
    QNetworkRequest request(page);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         follow ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nam.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Holds the redirect when it was not followed; callers that follow it ignore the result.
    const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
    delete reply;
    return location;
}
