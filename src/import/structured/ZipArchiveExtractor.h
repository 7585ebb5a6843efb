#pragma once

#include "platform/foundation/Error.h"

#include <QString>
#include <QtGlobal>

// Unpacks a zip archive into a folder. Member names come from outside, so every one is
// checked before anything is written: a name that is absolute, holds a ".." component, a
// backslash or a NUL, and a member that is a link or any other special file, fail the whole
// archive; so does an encrypted member (no password is given). Files are created new and
// readable by the owner only; a member whose file already exists is skipped, not overwritten.
// What is unpacked is capped by the member count and by the bytes actually inflated, so a
// small archive cannot fill the disk. On failure the caller removes the folder: the files
// written so far stay until then.
class ZipArchiveExtractor {
public:
    static inline const QString ErrorDomain = QStringLiteral("ZipArchiveErrorDomain");
    enum ErrorCode {
        CannotOpen = 1,      // not a zip archive, or unreadable
        DamagedArchive = 2,  // a member cannot be read or inflated
        UnsafeMember = 3,    // a name or member kind that could write outside the folder
        LimitExceeded = 4,   // too many members or too many bytes
        CannotWrite = 5,     // the destination refused a file or folder
        EncryptedMember = 6, // a member needs a password
    };

    struct Limits {
        qint64 maximumMembers = 20000;
        qint64 maximumTotalBytes = qint64(1) << 30; // 1 GiB inflated
        int maximumNameLength = 1024;               // bytes of one member name
    };

    ZipArchiveExtractor() = default;
    explicit ZipArchiveExtractor(Limits limits) : m_limits(limits) {}

    // Unpacks every member of `archivePath` into the existing folder `destination`.
    bool extractAll(const QString& archivePath, const QString& destination, Error* error) const;

    // The relative path a member name stands for, or empty when the name is unsafe (see above).
    // A trailing "/" marks a folder and is kept.
    static QString safeRelativePath(const QByteArray& memberName);

private:
    Limits m_limits;
};
