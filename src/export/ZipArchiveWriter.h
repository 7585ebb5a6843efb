#pragma once

#include "platform/foundation/Error.h"

#include <QString>

// Writes a folder tree as a ZIP archive (deflate), the folder itself as the archive's top
// entry: a folder "Keyloft Images" holding "Bank/Card/scan.pdf" gives the entries
// "Keyloft Images/", "Keyloft Images/Bank/", ... "Keyloft Images/Bank/Card/scan.pdf".
// Names are stored as UTF-8; links are not followed and not stored.
namespace ZipArchiveWriter {

// Error domain of the writer's failures (code 1: the archive cannot be written, 2: a file
// of the tree cannot be read).
inline const QString ErrorDomain = QStringLiteral("ZipArchiveWriterErrorDomain");

// Writes the archive of `folder` to `archivePath`, an existing file that is truncated.
bool writeArchive(const QString& folder, const QString& archivePath, Error* error);

} // namespace ZipArchiveWriter
