#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QString>

// Durable file steps for the database files: write and sync, copy and sync, replace by
// rename with the folder synced, so that a crash leaves the old or the new file whole.
namespace SealbaseFiles {
// Creates `path` (which must not exist) holding `bytes`, mode 0600, synced.
Error createFile(const QString& path, const QByteArray& bytes);
Error syncFile(const QString& path);
Error syncFolderOf(const QString& path);
// Copies `from` to a new file `to` (which must not exist), synced.
Error copyFile(const QString& from, const QString& to);
// Renames `from` over `to` and syncs the folder.
Error replaceFile(const QString& from, const QString& to);
// Removes the file when it exists; true when it is gone afterwards.
bool removeIfPresent(const QString& path);
} // namespace SealbaseFiles
