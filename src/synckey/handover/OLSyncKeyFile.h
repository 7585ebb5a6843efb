#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The .synckey file: the two payload strings of one encryption of the sync key, in the order the
// encryption gives them, joined by one line feed, with none at the end; UTF-8 without a byte-order
// mark. Written readable by the owner only (mode 0600), since it holds the encrypted key.
namespace OLSyncKeyFile {

inline const QString Extension = QStringLiteral("synckey");
inline const QString ProposedName = QStringLiteral("Keyloft");
inline const QString NameFilter = QStringLiteral("Sync Key (*.synckey)");
inline const QString MimeType = QStringLiteral("application/x-keyloft-synckey");

// The file's bytes for the encryption's strings; empty with *error = "Unexpected number of QR
// codes." unless there are exactly two.
QByteArray contentForPayloadStrings(const QStringList& strings, QString* error);
// Writes the bytes in place of whatever is at path (a plain, non-atomic write), mode 0600; false
// with the system's description of the failure in *error.
bool write(const QString& path, const QByteArray& content, QString* error);
// The path with ".synckey" added when it has no extension of that name.
QString pathWithExtension(const QString& path);

} // namespace OLSyncKeyFile
