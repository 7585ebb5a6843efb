/*
 * Composes the shared paths from one base folder, so a change to applicationSupportDirectory moves
 * all the folders and files named here. These functions only build strings and create nothing on
 * disk. siblingProgram is the exception that looks at the disk.
 */
#include "util/KeyloftPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// The first match wins: from /b/app with name "x" and buildFolder "y", it tries /b/app/x, then
// /b/app/../y/x, then PATH.
QString siblingProgram(const QString& name, const QString& buildFolder) {
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(name), here.filePath(QStringLiteral("../%1/%2").arg(buildFolder, name))}) {
        const QFileInfo info(candidate);
        // Folders usually carry the execute bit too, so isFile is needed to pass over a folder of
        // the same name. The canonical path removes the ".." and resolves symbolic links.
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

} // namespace KeyloftPaths
