/*
 * Reports screen locks from two sources: the screen savers' ActiveChanged on the session bus and
 * the Lock signal of this process's logind session on the system bus. start hooks the first at
 * once and finds the session path by up to three asynchronous queries, which end in finishLookUp.
 * stop undoes both, and a generation number raised by start and stop makes replies from an earlier
 * run count for nothing. The sources are not merged, so one lock may be reported more than once.
 */
#include "platform/desktop/DBusScreenLockObserver.h"

#include "platform/foundation/Logging.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString kFreedesktopInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kGnomeInterface = QStringLiteral("org.gnome.ScreenSaver");
const QString kActiveChanged = QStringLiteral("ActiveChanged");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kLogindSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kLock = QStringLiteral("Lock");

// Errors that mean logind itself is not there, so asking again in another way is pointless.
bool logindIsMissing(const QDBusError& error) {
    // Denied access and timeouts count as missing too, since another query would go to the same
    // service. Other errors, such as no session for a process id, let the look-up go on to its
    // next step.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoServer:
    case QDBusError::AccessDenied:
    case QDBusError::Disconnected:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}
} // namespace

DBusScreenLockObserver::DBusScreenLockObserver(const QDBusConnection& sessionBus, const QDBusConnection& systemBus,
                                               QObject* parent)
    : ScreenLockObserver(parent), m_sessionBus(sessionBus), m_systemBus(systemBus) {}

DBusScreenLockObserver::~DBusScreenLockObserver() {
    stop();
}

void DBusScreenLockObserver::start() {
    if (m_observing)
        return;
    m_observing = true;
    ++m_generation;
    // Cleared so that the first active signal after a restart is reported, even if the saver was
    // active when observing stopped.
    m_freedesktopActive = false;
    m_gnomeActive = false;
    if (m_sessionBus.isConnected())
        connectScreenSavers(true);
    else
        qCInfo(lcDesktop) << "No session bus; the screen saver cannot be observed";
    // Without a system bus this emits loginSessionResolved before start returns, so listeners need
    // to be connected beforehand.
    lookUpLoginSession(LookUp::ByProcess);
}

void DBusScreenLockObserver::stop() {
    if (!m_observing)
        return;
    m_observing = false;
    // Outdates a query still under way, whose reply would otherwise hook the session after
    // observing has ended.
    ++m_generation;
    if (m_sessionBus.isConnected())
        connectScreenSavers(false);
    if (!m_loginSessionPath.isEmpty()) {
        // The arguments must equal those of the connect in finishLookUp, or Qt finds no hook to
        // remove.
        m_systemBus.disconnect(kLogindService, m_loginSessionPath, kLogindSessionInterface, kLock, this,
                               SLOT(loginSessionLocked()));
        m_loginSessionPath.clear();
    }
}

void DBusScreenLockObserver::connectScreenSavers(bool on) {
    // Any sender and any object path: desktops publish these interfaces under several paths.
    const auto hook = [this, on](const QString& interface, const char* slot) {
        if (on)
            m_sessionBus.connect(QString(), QString(), interface, kActiveChanged, this, slot);
        else
            m_sessionBus.disconnect(QString(), QString(), interface, kActiveChanged, this, slot);
    };
    hook(kFreedesktopInterface, SLOT(freedesktopScreenSaverActiveChanged(bool)));
    hook(kGnomeInterface, SLOT(gnomeScreenSaverActiveChanged(bool)));
}

void DBusScreenLockObserver::freedesktopScreenSaverActiveChanged(bool active) {
    screenSaverActiveChanged(m_freedesktopActive, active);
}

void DBusScreenLockObserver::gnomeScreenSaverActiveChanged(bool active) {
    screenSaverActiveChanged(m_gnomeActive, active);
}

// Reports only the change from inactive to active: the signals true, true, false, true give two
// reports. wasActive is the flag of the interface that sent the signal, so one interface's state
// does not hide a change in the other's.
void DBusScreenLockObserver::screenSaverActiveChanged(bool& wasActive, bool active) {
    if (!m_observing)
        return;
    const bool becameActive = active && !wasActive;
    // Stored before the emit, so that a listener that stops and restarts observing does not have
    // its cleared flag overwritten afterwards.
    wasActive = active;
    if (becameActive) {
        qCInfo(lcDesktop) << "Screen saver became active";
        emit screenLocked();
    }
}

void DBusScreenLockObserver::loginSessionLocked() {
    if (!m_observing)
        return;
    qCInfo(lcDesktop) << "Login session was locked";
    // Lock carries no state to compare with, so each signal is passed on.
    emit screenLocked();
}

// Asks by process id, then by XDG_SESSION_ID, then for the session logind itself picks under the
// name "auto"; each step starts only when the one before has failed.
void DBusScreenLockObserver::lookUpLoginSession(LookUp step) {
    if (!m_systemBus.isConnected()) {
        qCInfo(lcDesktop) << "No system bus; the login session's lock cannot be observed";
        finishLookUp(QString());
        return;
    }
    const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
    // Changed before the lambda below captures it, so that a failure is handled as that of the
    // last step and "auto" is not asked for twice.
    if (step == LookUp::BySessionId && sessionId.isEmpty())
        step = LookUp::Auto;

    QDBusMessage call;
    switch (step) {
    case LookUp::ByProcess:
        call = QDBusMessage::createMethodCall(kLogindService, kLogindManagerPath, kLogindManagerInterface,
                                              QStringLiteral("GetSessionByPID"));
        call << quint32(QCoreApplication::applicationPid());
        break;
    // Reached when logind knows no session for the process id, as with programs started by the
    // user's service manager.
    case LookUp::BySessionId:
    case LookUp::Auto:
        call = QDBusMessage::createMethodCall(kLogindService, kLogindManagerPath, kLogindManagerInterface,
                                              QStringLiteral("GetSession"));
        call << (step == LookUp::BySessionId ? sessionId : QStringLiteral("auto"));
        break;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_systemBus.asyncCall(call), this);
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, step, generation](QDBusPendingCallWatcher* w) { loginSessionLookUpFinished(w, step, generation); });
}

void DBusScreenLockObserver::loginSessionLookUpFinished(QDBusPendingCallWatcher* watcher, LookUp step,
                                                        quint64 generation) {
    watcher->deleteLater();
    if (generation != m_generation)
        return; // stopped (and perhaps started again) meanwhile
    QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (!reply.isError()) {
        finishLookUp(reply.value().path());
        return;
    }
    if (logindIsMissing(reply.error())) {
        qCInfo(lcDesktop) << "logind is not available; observing the screen saver only";
        finishLookUp(QString());
        return;
    }
    if (step == LookUp::Auto) {
        qCInfo(lcDesktop) << "No logind session found for this process:" << reply.error().message();
        finishLookUp(QString());
        return;
    }
    // The last step has already returned above, so the chain always ends.
    lookUpLoginSession(step == LookUp::ByProcess ? LookUp::BySessionId : LookUp::Auto);
}

void DBusScreenLockObserver::finishLookUp(const QString& path) {
    if (!path.isEmpty()) {
        // The path is kept only once the hook is in place, so stop disconnects just what was
        // connected.
        if (m_systemBus.connect(kLogindService, path, kLogindSessionInterface, kLock, this, SLOT(loginSessionLocked())))
            m_loginSessionPath = path;
        else
            qCWarning(lcDesktop) << "Could not observe the login session" << path;
    }
    // Also emitted when no session was found or hooked, then with an empty path, so listeners
    // learn that the look-up is over.
    emit loginSessionResolved(m_loginSessionPath);
}
