#include "KeyloftPaths.h"

#include <QStandardPaths>

namespace KeyloftPaths {

QString applicationIdentifier() {
    return QStringLiteral("app.keyloft.Keyloft");
}

QString applicationSupportDirectory() {
    // Built from the generic data folder so that the answer does not depend on the
    // application name of whichever process asks (the agent has its own).
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Keyloft");
}

QString groupContainerDirectory() {
    return applicationSupportDirectory() + QStringLiteral("/Group");
}

QString databaseFolder() {
    return groupContainerDirectory() + QStringLiteral("/Orlith");
}

QString legacyDatabaseFolder() {
    return applicationSupportDirectory() + QStringLiteral("/Orlith");
}

QString backupsFolder() {
    return legacyDatabaseFolder() + QStringLiteral("/Backups");
}

QString hotKeyLaunchSentinelPath() {
    return groupContainerDirectory() + QStringLiteral("/launchedViaHotKey");
}

QString cloudServerOverridePath() {
    return applicationSupportDirectory() + QStringLiteral("/CloudServerConfiguration.plist");
}

} // namespace KeyloftPaths
