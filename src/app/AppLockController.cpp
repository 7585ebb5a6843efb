/*
 * Decides when the application locks, runs the lock, and sets the triggers going again after an
 * unlock. Idle time, the computer going to sleep and the screen lock lead to the delegate's
 * lockWithNotification. A lock request is queued and ends in runLockSequence, which sets the
 * delegate's locked flag, stops the triggers, tells the listeners and then locks the documents.
 * Their databases close on another thread, and m_locksInProgress counts those still open so that a
 * waiting quit can go ahead after the last.
 */
#include "app/AppLockController.h"

#include "app/AppDelegate.h"

#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/desktop/DesktopNotifier.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/desktop/IdleClock.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "app/OLAutolockConfiguration.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "util/OLLockingNotifications.h"
#include "util/OLPreferenceKeys.h"
#include "platform/desktop/ScreenLockObserver.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

using namespace std::chrono_literals;

namespace {
constexpr auto AutolockTick = 10s;
constexpr auto LockNoticeDelay = 1s;
const QString LockNoticeIdentifier = QStringLiteral("KeyloftIsLockedNotification");

// Takes the window-modal sheets off a window without ending them; what was typed into
// them (passwords among it) goes, with the fields' undo history.
void orderOutSheets(WindowController* controller) {
    if (!controller->isWindowLoaded())
        return;
    const QList<QDialog*> dialogs = controller->window()->findChildren<QDialog*>();
    for (QDialog* dialog : dialogs) {
        // findChildren goes through the whole tree, so these tests leave out hidden dialogs,
        // dialogs embedded in another widget and dialogs that are not window-modal.
        if (dialog->isVisible() && dialog->isWindow() && dialog->windowModality() == Qt::WindowModal) {
            dialog->hide();
            for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                field->setText(QString());
        }
    }
}
} // namespace

AppLockController::AppLockController(AppDelegate& app)
    : m_app(app), m_idleClock(std::make_unique<IdleClock>(app.services().clock())) {}

// Defined here because the header only declares IdleClock and Timer, and unique_ptr needs the full
// types to delete them.
AppLockController::~AppLockController() = default;

void AppLockController::releaseClock() {
    // The timers go before the idle clock, since a tick reads m_idleClock. After this call
    // idleClock() has no object to return and must not be used.
    m_lockNoticeTimer.reset();
    m_autolockTimer.reset();
    m_idleClock.reset();
}

void AppLockController::startAutolockTimer() {
    if (m_autolockTimerIsRunning)
        return;
    if (!m_autolockTimer) {
        m_autolockTimer = m_app.services().clock().createTimer();
        QObject::connect(m_autolockTimer.get(), &Timer::timeout, &m_app, [this] { checkLastActiveDate(); });
    }
    m_autolockTimer->start(AutolockTick, true);
    m_autolockTimerIsRunning = true;
    // While auto-lock is on, the computer going to sleep locks at once.
    ScreenLockObserver& sleep = m_app.services().sleepObserver();
    // stopAutolockTimer leaves this connection in place, so the unique flag keeps a later start
    // from adding a second one.
    QObject::connect(&sleep, &ScreenLockObserver::screenLocked, &m_app, &AppDelegate::lockWithNotification,
                     Qt::UniqueConnection);
    sleep.start();
}

void AppLockController::stopAutolockTimer() {
    if (m_autolockTimer)
        m_autolockTimer->stop();
    // The sleep observer is started together with the timer, so it is stopped only if that start
    // took place.
    if (m_autolockTimerIsRunning)
        m_app.services().sleepObserver().stop();
    m_autolockTimerIsRunning = false;
}

void AppLockController::checkLastActiveDate() {
    if (!m_app.autolockConfiguration()->isEnabled()) {
        stopAutolockTimer();
        return;
    }
    // A sync holds the lock off; the next tick tries again.
    if (m_app.services().isSyncInProgress())
        return;
    // The interval counts in seconds and must be exceeded: with 60, an idle time of 60.0 does not
    // lock and 60.5 does. Since the check runs on a 10-second tick, the lock can come up to about
    // 10 seconds after the limit.
    const double idleSeconds = std::chrono::duration<double>(m_idleClock->idleTime()).count();
    if (idleSeconds > double(m_app.autolockConfiguration()->timerInterval()) && !m_app.isLocked()) {
        if (m_app.services().session().isEndingSession()) {
            qCInfo(lcApp) << "Ignoring autolock timer while session is ending, will lock on next pass.";
            return;
        }
        qCInfo(lcApp) << "Autolock timer interval has elapsed, locking Keyloft.";
        QMetaObject::invokeMethod(&m_app, &AppDelegate::lockWithNotification, Qt::QueuedConnection);
    }
}

void AppLockController::autolockConfigChanged(const QString& whatChanged) {
    if (whatChanged != QLatin1String("enabled"))
        return; // the next tick reads a new interval
    const bool enabled = m_app.autolockConfiguration()->isEnabled();
    if (enabled == m_autolockTimerIsRunning)
        return;
    // While the application is locked the timer stays off; applicationDidUnlock starts it from the
    // same setting.
    if (!enabled)
        stopAutolockTimer();
    else if (!m_app.isLocked())
        startAutolockTimer();
}

void AppLockController::startObservingScreenSaverAndScreenLock() {
    if (m_observingScreenNotifications)
        return;
    ScreenLockObserver& observer = m_app.services().screenLockObserver();
    QObject::connect(&observer, &ScreenLockObserver::screenLocked, &m_app, &AppDelegate::lockWithNotification,
                     Qt::UniqueConnection);
    observer.start();
    m_observingScreenNotifications = true;
}

void AppLockController::stopObservingScreenSaverAndScreenLock() {
    if (!m_observingScreenNotifications)
        return;
    ScreenLockObserver& observer = m_app.services().screenLockObserver();
    QObject::disconnect(&observer, &ScreenLockObserver::screenLocked, &m_app, &AppDelegate::lockWithNotification);
    observer.stop();
    m_observingScreenNotifications = false;
}

// Turning the preference on while locked starts nothing yet; applicationDidUnlock reads it again
// and starts the observer then.
void AppLockController::lockWithScreenPreferenceChanged() {
    if (UserDefaults::standard().boolForKey(OLPreferenceLockWithScreenKey) && !m_app.isLocked())
        startObservingScreenSaverAndScreenLock();
    else
        stopObservingScreenSaverAndScreenLock();
}

bool AppLockController::loadAutolockConfiguration() {
    m_app.autolockConfiguration()->loadConfiguration();
    m_app.userIsStillActive();
    return m_app.autolockConfiguration()->isEnabled();
}

void AppLockController::applicationDidUnlock() {
    // The flag is cleared first and lockStateChanged goes out last, so its listeners, the menu bar
    // among them, find the application unlocked with the timer and observer already set.
    m_app.m_isLocked = false;
    m_app.autolockConfiguration()->loadConfiguration();
    m_app.userIsStillActive();
    if (m_app.autolockConfiguration()->isEnabled())
        startAutolockTimer();
    if (UserDefaults::standard().boolForKey(OLPreferenceLockWithScreenKey))
        startObservingScreenSaverAndScreenLock();
    emit m_app.lockStateChanged(false);
}

// Returns before anything is locked: the sequence runs later from the delegate's event loop, so
// isLocked() still gives the old answer right after the call.
void AppLockController::lockApplicationWithCompletion(std::function<void()> completion) {
    qCInfo(lcApp) << "Beginning application lock sequence";
    QMetaObject::invokeMethod(
        &m_app, [this, completion = std::move(completion)]() mutable { runLockSequence(std::move(completion)); },
        Qt::QueuedConnection);
}

void AppLockController::runLockSequence(std::function<void()> completion) {
    // Several requests can be queued before the first one runs. The later ones stop here, and
    // their completion is not called.
    if (m_app.isLocked())
        return;
    m_app.m_isLocked = true;
    stopObservingScreenSaverAndScreenLock();
    if (m_app.autolockConfiguration()->isEnabled())
        stopAutolockTimer();
    NotificationCenter::defaultCenter().post(OLApplicationWillLockNotification);
    m_app.closeCloudAccountWindow();
    emit m_app.lockStateChanged(true);
    recordSelectedEntryTouch();
    // A copied value does not outlive the lock where it still stands.
    MVEraseboard::sharedEraseboard().clearOwnValue();

    QPointer<AppDelegate> self(&m_app);
    AppLockController* locks = this; // goes with the delegate
    for (OLDocument* document : m_app.docController()->documents()) {
        for (WindowController* controller : document->windowControllers())
            orderOutSheets(controller);
        // Counted up here on the main thread and counted down there by a queued call, so the
        // session's thread does not touch the plain int.
        ++m_locksInProgress;
        document->lockInterfaceWithCompletion([self, locks, completion] {
            // On the session's thread: the database is closed.
            QMetaObject::invokeMethod(
                qApp,
                [self, locks] {
                    // self is tested first, since locks is a plain pointer that dies with the
                    // delegate. With two documents the count goes 2, 1, 0, and the second one lets
                    // a waiting quit proceed; exchange(false) takes the request so that it is
                    // served once.
                    if (self && --locks->m_locksInProgress == 0 &&
                        self->m_waitingForApplicationToTerminate.exchange(false))
                        self->m_services->quit();
                },
                Qt::QueuedConnection);
            // Runs on the session's thread, once for each document, so it must not touch widgets
            // directly.
            if (completion)
                completion();
        });
    }
}

// The entry on show counts as looked at; the database is still open here.
void AppLockController::recordSelectedEntryTouch() {
    EditWindowController* controller = m_app.editWindowController();
    if (!controller || !controller->isWindowLoaded())
        return;
    const DMEntryPtr entry = controller->content()->selectedEntry();
    if (!entry)
        return;
    // A failed write is logged and dropped so that it does not stop the lock.
    try {
        entry->updateTouchedHistory();
    } catch (const DataModelException& failure) {
        qCWarning(lcApp).noquote() << "Could not record a look at the selected entry:" << failure.what();
    }
}

// Brings the document's windows back and no more; the locked flag stays set until
// applicationDidUnlock.
void AppLockController::unlockApplication() {
    OLDocument* doc = m_app.document();
    if (!doc)
        return;
    doc->makeWindowControllers();
    doc->showWindows();
}

void AppLockController::toggleApplicationLock() {
    if (!m_app.isLocked())
        m_app.lockApplication();
    else
        unlockApplication();
}

void AppLockController::lockWithNotification() {
    // Read before the request, because the queued lock may have run by the time the notice is
    // considered. A trigger that arrives when the application is already locked therefore posts no
    // second notice.
    const bool wasLocked = m_app.isLocked();
    m_app.lockApplication();
    QMetaObject::invokeMethod(
        &m_app,
        [this, wasLocked] {
            if (m_isLockingNotificationEnabled && !wasLocked)
                postLockNotice();
        },
        Qt::QueuedConnection);
}

void AppLockController::postLockNotice() {
    DesktopNotifier& notifier = m_app.services().notifier();
    if (!notifier.isAvailable()) {
        qCInfo(lcApp) << "Unable to send locking notification, alerts are not enabled in Notification Center";
        return;
    }
    // One timer serves all the notices: it is connected once, and a later lock starts it again.
    if (!m_lockNoticeTimer) {
        m_lockNoticeTimer = m_app.services().clock().createTimer();
        QObject::connect(m_lockNoticeTimer.get(), &Timer::timeout, &m_app, [this] {
            DesktopNotification notice;
            notice.identifier = LockNoticeIdentifier;
            notice.title = tr("Keyloft is locked");
            m_app.services().notifier().post(notice);
        });
    }
    m_lockNoticeTimer->start(LockNoticeDelay, false);
}

// Answers false when there is no configuration; the other methods here need one to exist.
bool AppLockController::isAutolockEnabled() const {
    return m_app.autolockConfiguration() && m_app.autolockConfiguration()->isEnabled();
}
