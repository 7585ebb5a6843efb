#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QUrl>

#include <memory>

class DesktopNotifier;
class MVSession;
class Clock;
class ScreenLockObserver;

// What the application delegate asks of the desktop. The application uses DesktopAppServices;
// tests put a recording stand-in in its place.
class AppServices {
public:
    AppServices();
    virtual ~AppServices();

    // A modal alert with a title and a text.
    virtual void runAlert(const QString& title, const QString& text) = 0;
    // The standard alert for an error.
    virtual void presentError(const Error& error) = 0;
    // Ends the application at the next turn of the event loop.
    virtual void terminate() = 0;
    // Ends the application as the user's quit does (a normal exit); terminate() by default.
    virtual void quit() { terminate(); }
    // True when the helper agent runs.
    virtual bool isHelperAgentRunning() = 0;
    // Opens an address with the desktop's handler.
    virtual void openUrl(const QUrl& url) = 0;
    // True while a sync session is running (the session of session()).
    virtual bool isSessionRunning();

    // What locking uses. The defaults are the desktop's: the steady clock, the D-Bus screen
    // lock and notification services (made on first use), the shared session and the sync
    // controller.
    virtual Clock& clock();
    virtual ScreenLockObserver& screenLockObserver();
    // Announces the computer's sleep (logind's PrepareForSleep on the system bus).
    virtual ScreenLockObserver& sleepObserver();
    virtual DesktopNotifier& notifier();
    virtual MVSession& session();
    // True while a sync runs.
    virtual bool isSyncInProgress();

private:
    std::unique_ptr<ScreenLockObserver> m_screenLockObserver;
    std::unique_ptr<ScreenLockObserver> m_sleepObserver;
    std::unique_ptr<DesktopNotifier> m_notifier;
};
