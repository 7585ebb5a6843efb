#pragma once

#include <QString>

// Everything Keyloft writes is for its user alone: folders 0700, files 0600, whatever the
// umask the session was started with.
namespace OwnerOnlyFiles {

// Sets the process's file-creation mask to 077, so every folder and file made from now on
// (by Keyloft, QSettings or Qt's file dialog) is owner-only.
void restrictNewFiles();

// Brings what older runs left more open back to owner-only: the Application Support folder
// with everything in it (Group, Orlith, the package, Backups, Properties ...), the
// configuration folder with Keyloft.conf and Group.conf, and Qt's QtProject.conf, which holds
// the file dialog's history. Symbolic links and items of other users are left alone.
void tightenExisting();

// Makes `path` 0700 (folder) or 0600 (file) when it belongs to this user and is no link.
void tighten(const QString& path);

} // namespace OwnerOnlyFiles
