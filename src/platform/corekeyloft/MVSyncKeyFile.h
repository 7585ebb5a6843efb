#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QStringList>

// A `.synckey` file: UTF-8 text of the two halves of the encrypted sync key joined by one line
// feed, no line feed at the end. A reader also takes the one-code form on a single line.
class MVSyncKeyFile {
public:
    static inline const QString Extension = QStringLiteral("synckey");
    static inline const QString ProposedName = QStringLiteral("Keyloft");
    static inline const QString NameFilter = QStringLiteral("Sync Key (*.synckey)");
    static inline const QString MimeType = QStringLiteral("application/x-keyloft-synckey");
    static constexpr qint64 MaximumFileSize = 64 * 1024;
    static QString errorDomain(); // "MVSyncKeyFileErrorDomain"
    enum ErrorCode { NotRegularFile = 1, TooLarge = 2, NotUtf8 = 3, NotSyncKey = 4, ReadFailed = 5, WriteFailed = 6 };

    // The payload to decrypt (MVSessionSyncKeyCryptInfo::inputInfoFromURLString). Symbolic links,
    // folders and devices are refused, as are files over MaximumFileSize.
    static bool readPayload(const QString& path, QString* payload, Error* error);
    // Writes the two strings of one encryption (mode 0600, also over an existing file) through a
    // temporary file renamed over the target; anything but two strings is refused ("Unexpected
    // number of QR codes."). A failure leaves what was there and gives the system's reason.
    static bool write(const QString& path, const QStringList& qrURLStrings, Error* error);
    // The file's bytes: the strings joined by one line feed, none at the end, in UTF-8.
    static QByteArray contentForPayloadStrings(const QStringList& qrURLStrings);
    // The path with ".synckey" added when it does not end so.
    static QString pathWithExtension(const QString& path);
};
