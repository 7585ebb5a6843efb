#pragma once

#include <QString>

// The places on disk that the application and its helper agent share. Everything lives under
// $XDG_DATA_HOME/Keyloft (the Application Support folder of the original design); the group
// container shared with the agent is its `Group` folder.
namespace KeyloftPaths {

// The application's identifier: a reverse-DNS name used for error domains, the scope of
// database settings and the names on the session bus.
QString applicationIdentifier();

QString applicationSupportDirectory(); // $XDG_DATA_HOME/Keyloft
QString groupContainerDirectory();     // $XDG_DATA_HOME/Keyloft/Group
QString databaseFolder();              // Group/Orlith
QString legacyDatabaseFolder();        // Orlith in Application Support
QString backupsFolder();               // Orlith/Backups in Application Support
QString hotKeyLaunchSentinelPath();    // Group/launchedViaHotKey, written by the helper agent
QString cloudServerOverridePath();     // CloudServerConfiguration.plist in Application Support

// Keyloft and its helper agent find each other's program: beside the running one (installed),
// in the build tree's `buildFolder` next to the running one's folder, or on PATH; empty if none.
QString siblingProgram(const QString& name, const QString& buildFolder);

} // namespace KeyloftPaths
