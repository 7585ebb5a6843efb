#pragma once

#include <QString>

// Names of the folders and files the attachment export writes. The names come from the
// records (imports, sync, typing) and are never trusted: each one becomes exactly one
// file-name component inside its parent folder.
namespace ExportFileNames {

// `name` as one component: "/" and "\" (a separator on the systems that may unpack the
// archive), control characters and NUL become "_"; "." and ".." become "_" and "__"; the
// result is cut to a length every file system takes, keeping a short extension. Empty when
// nothing is left, so that the caller can use its own fallback.
QString component(const QString& name);

// `name` itself when nothing of that name is in `folder`; otherwise "name 1", "name 2" ...
// for a folder, or "base 1.ext" ... for a file with an extension.
QString uniqueFolderName(const QString& folder, const QString& name);
QString uniqueFileName(const QString& folder, const QString& name);

} // namespace ExportFileNames
