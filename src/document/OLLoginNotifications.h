#pragma once

#include <QString>

// Posted (object null) once the database is open and the content shows.
inline const QString OLApplicationDidUnlockNotification = QStringLiteral("OLApplicationDidUnlockNotification");
// Posted by the main window once its prompts after an unlock are done; user info
// EWCPostLoginPromptShownKey is true when a prompt was shown.
inline const QString EWCPostLoginCompleteNotificationName = QStringLiteral("EWCPostLoginCompleteNotificationName");
inline const QString EWCPostLoginPromptShownKey = QStringLiteral("promptShown");
