/*
 * Gives the session code and its users one shared spelling for error domains, error codes,
 * notification names and settings keys. Each string constant defined here holds its own name as
 * text. They are inline, so all the source files that include the header share one object per
 * constant. KFServerHostnameKey also serves as the host name key in the server override file, so
 * changing its text affects both uses.
 */
#pragma once

#include "platform/datamodel/DMNotifications.h" // MVSessionShouldEndNotification and the records' names

#include <QString>

// Error domains, codes and notification names of the session framework.
inline const QString MVSessionClientErrorDomain = QStringLiteral("MVSessionClientErrorDomain");
// Compare the domain along with the code: the numbers of the two enums below mean something only
// within their own domain.
inline const QString MVSessionErrorDomain = QStringLiteral("MVSessionErrorDomain");

enum MVSessionClientErrorCode {
    // Zero is a real code here, so testing a code for non-zero would miss a cancellation.
    MVSessionClientErrorCanceled = 0,
    MVSessionClientErrorNoSyncKey = 20,
    // The cloud service could not be reached (this build has no cloud client yet).
    MVSessionClientErrorServiceUnreachable = 21,
};

// An unscoped enum, so its values convert to int and can be compared with an error's code
// directly.
enum MVSessionErrorCode {
    MVSessionErrorDetachFailed = 1,
    MVSessionErrorDetachTimedOut = 2,
};

inline const QString MVApplicationOpenURLNotification = QStringLiteral("MVApplicationOpenURLNotification");
inline const QString MVSessionClientAuthorizedNotification = QStringLiteral("MVSessionClientAuthorizedNotification");
inline const QString MVSessionClientDeauthorizedNotification =
    QStringLiteral("MVSessionClientDeauthorizedNotification");
inline const QString MVSyncConfigurationChangeNotification = QStringLiteral("MVSyncConfigurationChangeNotification");
inline const QString MVKeyloftCloudStatusNotification = QStringLiteral("MVKeyloftCloudStatusNotification");
inline const QString MVKeyloftCloudStatusNotificationInfoKey =
    QStringLiteral("MVKeyloftCloudStatusNotificationInfoKey");
inline const QString MVSessionRemotesDidChange = QStringLiteral("MVSessionRemotesDidChange");
inline const QString MVBackgroundSyncNotification = QStringLiteral("MVBackgroundSyncNotification");
inline const QString MVSessionNotifyUserOfLongRunningSyncNotificationKey =
    QStringLiteral("MVSessionNotifyUserOfLongRunningSyncNotificationKey");
inline const QString MVBackgroundSyncShouldPushKey = QStringLiteral("MVBackgroundSyncShouldPushKey");
inline const QString MVSessionHWMDelayKey = QStringLiteral("MVSessionHWMDelayKey");

// Settings of the session in UserDefaults::standard().
inline const QString KFServerHostnameKey = QStringLiteral("KFServerHostnameKey");
// The text is what identifies the stored setting: after a change to it, a value saved under the
// old text is no longer found.
inline const QString OLSessionHaltingErrorKey = QStringLiteral("OLSessionHaltingErrorKey");
