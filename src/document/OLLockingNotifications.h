#pragma once

#include <QString>

// Posted (no object) at the start of every lock, while the database is still open. Auxiliary
// windows close on it.
inline const QString OLApplicationWillLockNotification = QStringLiteral("OLApplicationWillLockNotification");

// Posted by the lock once the database is closed: whoever keeps copied entries in the
// in-process private pasteboard clears it on this.
inline const QString OLPrivatePasteboardShouldClearNotification =
    QStringLiteral("OLPrivatePasteboardShouldClearNotification");
