/*
 * Supplies the default answers to what locking asks of the desktop. The D-Bus objects are built on
 * the first call and owned here, so the references handed out hold only as long as this object.
 * The clock, the session and the sync controller are shared instances that it does not own.
 */
#include "app/AppServices.h"

#include "platform/desktop/DBusDesktopNotifier.h"
#include "platform/desktop/DBusScreenLockObserver.h"
#include "platform/desktop/DBusSleepObserver.h"
#include "platform/corekeyloft/MVSession.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/SteadyClock.h"

AppServices::AppServices() = default;
AppServices::~AppServices() = default;

Clock& AppServices::clock() {
    return SteadyClock::instance();
}

ScreenLockObserver& AppServices::screenLockObserver() {
    if (!m_screenLockObserver)
        m_screenLockObserver = std::make_unique<DBusScreenLockObserver>();
    return *m_screenLockObserver;
}

ScreenLockObserver& AppServices::sleepObserver() {
    if (!m_sleepObserver)
        m_sleepObserver = std::make_unique<DBusSleepObserver>();
    return *m_sleepObserver;
}

DesktopNotifier& AppServices::notifier() {
    if (!m_notifier)
        m_notifier = std::make_unique<DBusDesktopNotifier>();
    return *m_notifier;
}

MVSession& AppServices::session() {
    return MVSession::sharedSession();
}

// Asks through the virtual session(), so a subclass that replaces the session changes this answer
// too.
bool AppServices::isSessionRunning() {
    return session().isSessionRunning();
}

bool AppServices::isSyncInProgress() {
    return MVSyncController::sharedController()->syncInProgress();
}
