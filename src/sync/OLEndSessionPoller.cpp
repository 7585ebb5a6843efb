/*
 * Polls on a one-shot timer and ends the session when there are changes to push and nothing stands
 * in the way. start() arms the timer only if shouldPush holds; each poll then asks
 * shouldEndSessionDuringPolling, perhaps queues the end on the thread pool, and arms the timer
 * again. The session calls and the busy check are replaceable functions, and each refusal is
 * logged with its reason.
 */
#include "sync/OLEndSessionPoller.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"

#include <QThreadPool>
#include <QTimer>

namespace {
void syncLog(const QString& line) {
    qCInfo(lcSync).noquote() << line;
    MVLogger::sharedLogger().addTextToLog(line);
}
} // namespace

OLEndSessionPoller::OLEndSessionPoller(QObject* parent) : QObject(parent) {
    // The shared session is looked up at each call, not held from construction.
    m_shouldPush = [] { return MVSession::sharedSession().sessionClient().shouldPush(); };
    m_endSession = [] { MVSession::sharedSession().endSession(); };
}

OLEndSessionPoller::~OLEndSessionPoller() = default;

int OLEndSessionPoller::interval() {
    const QVariant value = UserDefaults::standard().value(MVSessionHWMDelayKey);
    const auto type = value.typeId();
    // Only a value stored as a number counts: 30 gives 30, but the string "30" gives the default
    // of 10.
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::UInt ||
        type == QMetaType::ULongLong)
        return int(value.toLongLong());
    return 10;
}

void OLEndSessionPoller::start() {
    stop();
    syncLog(QStringLiteral("Attempting to start end session polling"));
    // If there is nothing to push now, no timer runs and polling stays off until start() is called
    // again.
    if (m_shouldPush())
        restartTimer();
}

void OLEndSessionPoller::stop() {
    if (m_timer)
        m_timer->stop();
}

bool OLEndSessionPoller::isPolling() const {
    return m_timer && m_timer->isActive();
}

void OLEndSessionPoller::restartTimer() {
    const int seconds = interval();
    syncLog(QStringLiteral("Starting timer for end session polling with interval: %1").arg(seconds));
    if (!m_timer) {
        m_timer = new QTimer(this);
        // Single shot, so each round passes through restartTimer and picks up a changed interval.
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, &OLEndSessionPoller::poll);
    }
    // A negative setting is raised to 0, so -5 fires as soon as the event loop is free; 10 gives
    // 10000 ms.
    m_timer->start(qMax(0, seconds) * 1000);
}

void OLEndSessionPoller::poll() {
    if (shouldEndSessionDuringPolling()) {
        // The worker gets its own copy of the function, so it does not touch this object, which
        // may be gone by the time it runs.
        EndSession end = m_endSession;
        // The priority given here orders the pool's queue. The signal below follows the queueing
        // and does not wait for the session to end.
        QThreadPool::globalInstance()->start([end] { end(); }, QThread::HighPriority);
        emit sessionEndRequested();
    }
    // The timer is armed again after a refusal too, so a busy application is simply asked again
    // one interval later.
    restartTimer();
}

bool OLEndSessionPoller::shouldEndSessionDuringPolling() const {
    syncLog(QStringLiteral("Checking if we should end session during polling"));
    if (MVSession::sharedSession().isEndingSession()) {
        syncLog(QStringLiteral("Not ending session during polling -- Already ending session"));
        return false;
    }
    if (!m_shouldPush()) {
        syncLog(QStringLiteral("Not ending session during polling -- shouldPush is NO"));
        KeyloftSyncState& state = KeyloftSyncState::sharedState();
        MVSyncConfiguration& configuration = state.syncConfiguration();
        syncLog(QStringLiteral("Is service type KF: %1")
                    .arg(configuration.syncServiceType() == MVSyncConfiguration::KeyloftCloud ? 1 : 0));
        syncLog(QStringLiteral("Service state: %1").arg(state.cloudServiceState()));
        syncLog(QStringLiteral("Halting error: %1").arg(configuration.haltingError().toString()));
        return false;
    }
    // Asked last, only once there is something to push. With no function set, the application
    // counts as not busy.
    const QString busy = m_busyReason ? m_busyReason() : QString();
    if (!busy.isEmpty()) {
        syncLog(QStringLiteral("Not ending session during polling -- %1").arg(busy));
        return false;
    }
    syncLog(QStringLiteral("Allowing end session during polling"));
    return true;
}
