#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class MVWiFiChannel;

// The driving side of a Desktop WiFi exchange (what a mobile device does): connects to a
// listening Keyloft, proves the sync key (TLS 1.3, pre-shared key derived from it), greets,
// then answers the computer's file requests on its own sync folder `store` (the layout of a
// local sync folder: <store>/Keyloft/shards/...) until the computer ends the exchange. The
// device keeps its own database in step with `store` through the folder engine, before and
// after an exchange.
class MVWiFiPeer {
public:
    MVWiFiPeer(QString store, QByteArray syncKey);

    void setDeviceName(const QString& name) { m_device = name; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // How long to wait for the computer's user to let the exchange begin.
    void setWelcomeTimeoutMs(int ms) { m_welcomeTimeoutMs = ms; }
    // Called before each request is answered (tests stop the listener in the middle).
    void setRequestHook(std::function<void(int index, const QString& op, const QString& path)> hook) {
        m_hook = std::move(hook);
    }

    // True when the computer reported a complete sync; otherwise false with the reason.
    bool sync(const QString& host, quint16 port, QString* error);
    int requestsAnswered() const { return m_answered; }

private:
    bool serve(MVWiFiChannel& channel, QString* error);
    QString resolve(const QString& relative) const;

    QString m_store;
    QByteArray m_key;
    QString m_device = QStringLiteral("keyloft-wifi-peer");
    int m_timeoutMs = 30000;
    int m_welcomeTimeoutMs = 300000;
    int m_answered = 0;
    std::function<void(int, const QString&, const QString&)> m_hook;
};
