#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantList>

// The far side of the private session bus for one test: its own connection (so the code under
// test talks to it as to another process), signals sent from it, and flush(), which returns once
// every message sent before it has been delivered to the code under test.
class FakeBus : public QObject {
    Q_OBJECT
public:
    FakeBus();
    ~FakeBus() override;

    QDBusConnection& connection() { return m_connection; }
    bool claim(const QString& serviceName);
    void emitSignal(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& arguments = {});
    // Messages from one connection arrive in order, so a ping seen on the tested side means
    // everything sent earlier was handled there too.
    bool flush();

private slots:
    void pinged(uint sequence);

private:
    QString m_name;
    QDBusConnection m_connection;
    uint m_sent = 0;
    uint m_seen = 0;
};
