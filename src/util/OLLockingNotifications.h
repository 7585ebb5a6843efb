#pragma once

#include <QString>

// Posted (no object) at the start of every lock, while the database is still open. Auxiliary
// windows close on it.
inline const QString OLApplicationWillLockNotification = QStringLiteral("OLApplicationWillLockNotification");

// Posted by the lock once the database is closed and the private pasteboard of copied entries
// and categories is wiped and released.
inline const QString OLPrivatePasteboardDidClearNotification =
    QStringLiteral("OLPrivatePasteboardDidClearNotification");
