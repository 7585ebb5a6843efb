/*
 * Keeps a single help key behind a mutex and opens its address on request through
 * MVBundledURLHandler.
 */
#include "platform/corekeyloft/ui/OLAlertHelpDelegate.h"

#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"

OLAlertHelpDelegate& OLAlertHelpDelegate::sharedDelegate() {
    static OLAlertHelpDelegate delegate;
    return delegate;
}

QString OLAlertHelpDelegate::helpURLKey() const {
    std::lock_guard lock(m_mutex);
    return m_helpURLKey;
}

void OLAlertHelpDelegate::setHelpURLKey(const QString& key) {
    std::lock_guard lock(m_mutex);
    m_helpURLKey = key;
}

bool OLAlertHelpDelegate::alertShowHelp(const MVMacAlertController* alert) {
    (void)alert;
    // Copied out under the lock, which is free again before the handler is called, so code reached
    // from there may set a key without deadlock.
    const QString key = helpURLKey();
    if (key.isEmpty()) {
        qCWarning(lcCore) << "Error: unable to show help for the current alert dialog, missing helpURLKey";
        return false;
    }
    MVBundledURLHandler::sharedHandler().openURLForKey(key);
    return true;
}
