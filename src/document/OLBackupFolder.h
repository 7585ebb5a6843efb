#pragma once

#include "util/OLPreferenceKeys.h"

#include <QString>

// The folder that holds the database backups, from the user default
// OLBackupPathPreferenceKey: a path, or the bytes of the folder the user chose (its path
// in UTF-8, this platform's stand-in for a bookmark). Anything else gives no folder.
namespace OLBackupFolder {
// Empty when no folder is set.
QString path();
// A plain file name for a backup: not empty, not hidden, no folder parts, ending in ".db".
bool isAcceptableBackupName(const QString& name);
} // namespace OLBackupFolder
