/*
 * Gives a test a second connection to the session bus and a way to wait for delivery. Signals
 * leave through m_connection, while the pings flush() sends after them come back on the process's
 * shared sessionBus() connection, where pinged() keeps the highest number heard.
 */
#include "FakeBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

namespace {
const QString kProbeInterface = QStringLiteral("org.keyloft.TestProbe");
int g_busCount = 0;
} // namespace

// The counter gives each instance its own name, fake-bus-1, then fake-bus-2; connectToBus hands
// back the existing connection when a name is reused.
FakeBus::FakeBus()
    : m_name(QStringLiteral("fake-bus-%1").arg(++g_busCount)),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name)) {
    QDBusConnection::sessionBus().connect(QString(), QString(), kProbeInterface, QStringLiteral("Ping"), this,
                                          SLOT(pinged(uint)));
}

FakeBus::~FakeBus() {
    QDBusConnection::sessionBus().disconnect(QString(), QString(), kProbeInterface, QStringLiteral("Ping"), this,
                                             SLOT(pinged(uint)));
    QDBusConnection::disconnectFromBus(m_name);
}

bool FakeBus::claim(const QString& serviceName) {
    return m_connection.registerService(serviceName);
}

void FakeBus::emitSignal(const QString& path, const QString& interface, const QString& name,
                         const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    m_connection.send(message);
}

bool FakeBus::flush() {
    const uint sequence = ++m_sent;
    emitSignal(QStringLiteral("/org/keyloft/TestProbe"), kProbeInterface, QStringLiteral("Ping"), {sequence});
    // Waiting runs the event loop, which pinged() needs to be called; false means five seconds
    // passed without the ping.
    return QTest::qWaitFor([&] { return m_seen >= sequence; }, 5000);
}

void FakeBus::pinged(uint sequence) {
    if (sequence > m_seen)
        m_seen = sequence;
}
