#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class AppDelegate;
class IdleClock;
class Timer;

// The application's locks: the idle check (a 10-second tick while auto-lock is on), the computer
// going to sleep, the screen lock, the lock command, and the lock of every document with its
// notice. The locked flag stays on the delegate; connections use the delegate as their context.
class AppLockController {
    // The lock notice keeps the delegate's translation context.
    Q_DECLARE_TR_FUNCTIONS(AppDelegate)
public:
    explicit AppLockController(AppDelegate& app);
    ~AppLockController();

    // Goes before the services do: the timers and the idle clock run on the services' clock.
    void releaseClock();

    IdleClock& idleClock() const { return *m_idleClock; }
    void startAutolockTimer();
    void stopAutolockTimer();
    bool autolockTimerIsRunning() const { return m_autolockTimerIsRunning; }
    bool isAutolockEnabled() const;
    bool loadAutolockConfiguration();
    void autolockConfigChanged(const QString& whatChanged);

    void startObservingScreenSaverAndScreenLock();
    void stopObservingScreenSaverAndScreenLock();
    bool observingScreenNotifications() const { return m_observingScreenNotifications; }
    void lockWithScreenPreferenceChanged();

    void lockApplicationWithCompletion(std::function<void()> completion);
    void unlockApplication();
    void toggleApplicationLock();
    void lockWithNotification();
    void applicationDidUnlock();
    // Documents whose lock has not closed the database yet (main thread).
    int locksInProgress() const { return m_locksInProgress; }
    bool isLockingNotificationEnabled() const { return m_isLockingNotificationEnabled; }
    void setLockingNotificationEnabled(bool on) { m_isLockingNotificationEnabled = on; }

private:
    void checkLastActiveDate();
    void runLockSequence(std::function<void()> completion);
    void recordSelectedEntryTouch();
    void postLockNotice();

    AppDelegate& m_app;
    std::unique_ptr<IdleClock> m_idleClock;
    std::unique_ptr<Timer> m_autolockTimer;
    std::unique_ptr<Timer> m_lockNoticeTimer;
    bool m_autolockTimerIsRunning = false;
    bool m_observingScreenNotifications = false;
    bool m_isLockingNotificationEnabled = false;
    int m_locksInProgress = 0;
};
