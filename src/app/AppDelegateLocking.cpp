/*
 * Keeps the lock flag and announces a change only when its value really differs, so repeated calls
 * stay silent.
 */
#include "app/AppDelegate.h"

void AppDelegate::setLocked(bool locked) {
    if (m_isLocked == locked)
        return;
    m_isLocked = locked;
    emit lockStateChanged(locked);
}

void AppDelegate::startObservingScreenNotifications() {
    startObservingScreenSaverAndScreenLock();
}

void AppDelegate::lockApplication() {
    lockApplicationWithCompletion(nullptr);
}
