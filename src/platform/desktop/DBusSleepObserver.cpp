/*
 * Turns logind's PrepareForSleep signal into screenLocked(), so that a listener treats sleep like
 * a locked screen. start() subscribes on the system bus, and stop(), which the destructor also
 * runs, unsubscribes. m_observing records whether the subscription holds, which makes a repeated
 * start() or stop() a no-op.
 */
#include "platform/desktop/DBusSleepObserver.h"

#include "platform/foundation/Logging.h"

namespace {
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kPrepareForSleep = QStringLiteral("PrepareForSleep");
} // namespace

DBusSleepObserver::DBusSleepObserver(const QDBusConnection& systemBus, QObject* parent)
    : ScreenLockObserver(parent), m_systemBus(systemBus) {}

DBusSleepObserver::~DBusSleepObserver() {
    stop();
}

void DBusSleepObserver::start() {
    if (m_observing)
        return;
    if (!m_systemBus.isConnected()) {
        qCInfo(lcDesktop) << "No system bus; the computer's sleep cannot be observed";
        return;
    }
    // The flag takes the result of connect(), so after a failure isObserving() stays false and a
    // later start() tries again.
    m_observing = m_systemBus.connect(kLogindService, kLogindManagerPath, kLogindManagerInterface, kPrepareForSleep,
                                      this, SLOT(prepareForSleep(bool)));
    if (!m_observing)
        qCWarning(lcDesktop) << "Could not observe the computer's sleep";
}

void DBusSleepObserver::stop() {
    if (!m_observing)
        return;
    m_observing = false;
    // These arguments must match those given to connect(), or the subscription stays in place.
    m_systemBus.disconnect(kLogindService, kLogindManagerPath, kLogindManagerInterface, kPrepareForSleep, this,
                           SLOT(prepareForSleep(bool)));
}

void DBusSleepObserver::prepareForSleep(bool sleeping) {
    if (!m_observing || !sleeping)
        return; // false is the wake-up
    qCInfo(lcDesktop) << "The computer is going to sleep";
    emit screenLocked();
}
