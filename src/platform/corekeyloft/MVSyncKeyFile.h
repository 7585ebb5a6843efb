#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

// A `.synckey` file: UTF-8 text of the two halves of the encrypted sync key joined by one line
// feed, no line feed at the end. A reader also takes the one-code form on a single line.
class MVSyncKeyFile {
public:
    static constexpr qint64 MaximumFileSize = 64 * 1024;
    static QString errorDomain(); // "MVSyncKeyFileErrorDomain"
    enum ErrorCode { NotRegularFile = 1, TooLarge = 2, NotUtf8 = 3, NotSyncKey = 4, ReadFailed = 5, WriteFailed = 6 };

    // The payload to decrypt (MVSessionSyncKeyCryptInfo::inputInfoFromURLString). Symbolic links,
    // folders and devices are refused, as are files over MaximumFileSize.
    static bool readPayload(const QString& path, QString* payload, Error* error);
    // Writes the strings (mode 0600) through a temporary file.
    static bool write(const QString& path, const QStringList& qrURLStrings, Error* error);
};
