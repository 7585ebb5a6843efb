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
        if (dialog->isVisible() && dialog->isWindow() && dialog->windowModality() == Qt::WindowModal) {
            dialog->hide();
            for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                field->setText(QString());
        }
    }
}
} // namespace

void AppDelegate::startAutolockTimer() {
    if (m_autolockTimerIsRunning)
        return;
    if (!m_autolockTimer) {
        m_autolockTimer = m_services->clock().createTimer();
        connect(m_autolockTimer.get(), &Timer::timeout, this, &AppDelegate::checkLastActiveDate);
    }
    m_autolockTimer->start(AutolockTick, true);
    m_autolockTimerIsRunning = true;
    // While auto-lock is on, the computer going to sleep locks at once.
    ScreenLockObserver& sleep = m_services->sleepObserver();
    connect(&sleep, &ScreenLockObserver::screenLocked, this, &AppDelegate::lockWithNotification, Qt::UniqueConnection);
    sleep.start();
}

void AppDelegate::stopAutolockTimer() {
    if (m_autolockTimer)
        m_autolockTimer->stop();
    if (m_autolockTimerIsRunning)
        m_services->sleepObserver().stop();
    m_autolockTimerIsRunning = false;
}

void AppDelegate::checkLastActiveDate() {
    if (!m_autolockConfiguration->isEnabled()) {
        stopAutolockTimer();
        return;
    }
    // A sync holds the lock off; the next tick tries again.
    if (m_services->isSyncInProgress())
        return;
    const double idleSeconds = std::chrono::duration<double>(m_idleClock->idleTime()).count();
    if (idleSeconds > double(m_autolockConfiguration->timerInterval()) && !m_isLocked) {
        if (m_services->session().isEndingSession()) {
            qCInfo(lcApp) << "Ignoring autolock timer while session is ending, will lock on next pass.";
            return;
        }
        qCInfo(lcApp) << "Autolock timer interval has elapsed, locking Keyloft.";
        QMetaObject::invokeMethod(this, &AppDelegate::lockWithNotification, Qt::QueuedConnection);
    }
}

void AppDelegate::autolockConfigChanged(const QString& whatChanged) {
    if (whatChanged != QLatin1String("enabled"))
        return; // the next tick reads a new interval
    const bool enabled = m_autolockConfiguration->isEnabled();
    if (enabled == m_autolockTimerIsRunning)
        return;
    if (!enabled)
        stopAutolockTimer();
    else if (!m_isLocked)
        startAutolockTimer();
}

void AppDelegate::startObservingScreenSaverAndScreenLock() {
    if (m_observingScreenNotifications)
        return;
    ScreenLockObserver& observer = m_services->screenLockObserver();
    connect(&observer, &ScreenLockObserver::screenLocked, this, &AppDelegate::lockWithNotification,
            Qt::UniqueConnection);
    observer.start();
    m_observingScreenNotifications = true;
}

void AppDelegate::stopObservingScreenSaverAndScreenLock() {
    if (!m_observingScreenNotifications)
        return;
    ScreenLockObserver& observer = m_services->screenLockObserver();
    disconnect(&observer, &ScreenLockObserver::screenLocked, this, &AppDelegate::lockWithNotification);
    observer.stop();
    m_observingScreenNotifications = false;
}

void AppDelegate::lockWithScreenPreferenceChanged() {
    if (UserDefaults::standard().boolForKey(OLPreferenceLockWithScreenKey) && !m_isLocked)
        startObservingScreenSaverAndScreenLock();
    else
        stopObservingScreenSaverAndScreenLock();
}

void AppDelegate::setLocked(bool locked) {
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    emit lockStateChanged(locked);
}

bool AppDelegate::loadAutolockConfiguration() {
    m_autolockConfiguration->loadConfiguration();
    userIsStillActive();
    return m_autolockConfiguration->isEnabled();
}

void AppDelegate::startObservingScreenNotifications() {
    startObservingScreenSaverAndScreenLock();
}

void AppDelegate::applicationDidUnlock() {
    m_isLocked = false;
    m_autolockConfiguration->loadConfiguration();
    userIsStillActive();
    if (m_autolockConfiguration->isEnabled())
        startAutolockTimer();
    if (UserDefaults::standard().boolForKey(OLPreferenceLockWithScreenKey))
        startObservingScreenSaverAndScreenLock();
    emit lockStateChanged(false);
}

void AppDelegate::lockApplication() {
    lockApplicationWithCompletion(nullptr);
}

void AppDelegate::lockApplicationWithCompletion(std::function<void()> completion) {
    qCInfo(lcApp) << "Beginning application lock sequence";
    QMetaObject::invokeMethod(
        this, [this, completion = std::move(completion)]() mutable { runLockSequence(std::move(completion)); },
        Qt::QueuedConnection);
}

void AppDelegate::runLockSequence(std::function<void()> completion) {
    if (m_isLocked)
        return;
    m_isLocked = true;
    stopObservingScreenSaverAndScreenLock();
    if (m_autolockConfiguration->isEnabled())
        stopAutolockTimer();
    NotificationCenter::defaultCenter().post(OLApplicationWillLockNotification);
    closeCloudAccountWindow();
    emit lockStateChanged(true);
    recordSelectedEntryTouch();
    // A copied value does not outlive the lock where it still stands.
    MVEraseboard::sharedEraseboard().clearOwnValue();

    QPointer<AppDelegate> self(this);
    for (OLDocument* document : m_docController->documents()) {
        for (WindowController* controller : document->windowControllers())
            orderOutSheets(controller);
        ++m_locksInProgress;
        document->lockInterfaceWithCompletion([self, completion] {
            // On the session's thread: the database is closed.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (self && --self->m_locksInProgress == 0 &&
                        self->m_waitingForApplicationToTerminate.exchange(false))
                        self->m_services->quit();
                },
                Qt::QueuedConnection);
            if (completion)
                completion();
        });
    }
}

// The entry on show counts as looked at; the database is still open here.
void AppDelegate::recordSelectedEntryTouch() {
    EditWindowController* controller = editWindowController();
    if (!controller || !controller->isWindowLoaded())
        return;
    const DMEntryPtr entry = controller->content()->selectedEntry();
    if (!entry)
        return;
    try {
        entry->updateTouchedHistory();
    } catch (const DataModelException& failure) {
        qCWarning(lcApp).noquote() << "Could not record a look at the selected entry:" << failure.what();
    }
}

void AppDelegate::unlockApplication() {
    OLDocument* doc = document();
    if (!doc)
        return;
    doc->makeWindowControllers();
    doc->showWindows();
}

void AppDelegate::toggleApplicationLock() {
    if (!m_isLocked)
        lockApplication();
    else
        unlockApplication();
}

void AppDelegate::lockWithNotification() {
    const bool wasLocked = m_isLocked;
    lockApplication();
    QMetaObject::invokeMethod(
        this,
        [this, wasLocked] {
            if (m_isLockingNotificationEnabled && !wasLocked)
                postLockNotice();
        },
        Qt::QueuedConnection);
}

void AppDelegate::postLockNotice() {
    DesktopNotifier& notifier = m_services->notifier();
    if (!notifier.isAvailable()) {
        qCInfo(lcApp) << "Unable to send locking notification, alerts are not enabled in Notification Center";
        return;
    }
    if (!m_lockNoticeTimer) {
        m_lockNoticeTimer = m_services->clock().createTimer();
        connect(m_lockNoticeTimer.get(), &Timer::timeout, this, [this] {
            DesktopNotification notice;
            notice.identifier = LockNoticeIdentifier;
            notice.title = tr("Keyloft is locked");
            m_services->notifier().post(notice);
        });
    }
    m_lockNoticeTimer->start(LockNoticeDelay, false);
}

bool AppDelegate::isAutolockEnabled() const {
    return m_autolockConfiguration && m_autolockConfiguration->isEnabled();
}
