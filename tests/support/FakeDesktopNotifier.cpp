/*
 * Posting notes every notice but shows it only while the notifier is available. A repeated
 * identifier keeps its one place in the shown list, and only shown notices accept actions.
 */
#include "support/FakeDesktopNotifier.h"

void FakeDesktopNotifier::post(const DesktopNotification& notification) {
    m_posted.append(notification);
    if (m_available && !m_shown.contains(notification.identifier))
        m_shown.append(notification.identifier);
}

void FakeDesktopNotifier::remove(const QString& identifier) {
    m_shown.removeAll(identifier);
}

bool FakeDesktopNotifier::invokeAction(const QString& identifier, const QString& action) {
    if (!m_shown.contains(identifier))
        return false;
    emit actionInvoked(identifier, action);
    return true;
}
