/*
 * Ties the closing of a window to the application's lock. Once the window has loaded, the
 * controller filters its events and observes the lock notification. The lock calls close(), and
 * the resulting close event comes back through the filter, so it takes the same path as the close
 * button: windowShouldClose() may refuse, otherwise windowWillClose() tells the delegate.
 */
#include "util/OLLockingWindowController.h"

#include "platform/foundation/NotificationCenter.h"
#include "util/OLLockingNotifications.h"
#include "util/OLLockingWindowDelegate.h"

#include <QCloseEvent>

OLLockingWindowController::OLLockingWindowController(const QString& windowNibName, QObject* parent)
    : WindowController(windowNibName, parent) {}

OLLockingWindowController::~OLLockingWindowController() {
    // The observer's lambda captures this, so it has to be removed before the object is gone.
    NotificationCenter::defaultCenter().removeObserversFor(this);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void OLLockingWindowController::windowDidLoad() {
    WindowController::windowDidLoad();
    m_watchedWindow = window();
    if (m_watchedWindow)
        m_watchedWindow->installEventFilter(this);
    NotificationCenter::defaultCenter().addObserver(OLApplicationWillLockNotification, nullptr, this,
                                                    [this](const Notification&) {
                                                        if (isWindowVisible())
                                                            close();
                                                    });
}

void OLLockingWindowController::windowWillClose() {
    if (m_delegate)
        m_delegate->lockingWindowControllerWillClose(this);
}

bool OLLockingWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Close) {
        // A refusal stops here: returning true keeps the event from the window, and the delegate
        // hears nothing.
        if (!windowShouldClose()) {
            event->ignore();
            return true;
        }
        windowWillClose();
    }
    return WindowController::eventFilter(watched, event);
}
