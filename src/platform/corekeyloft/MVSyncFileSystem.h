#pragma once

#include "platform/foundation/Error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The file work of a folder transport, behind a seam so tests can make it fail (a full disk,
// a folder that vanishes). Every failure answers false with an error whose description and
// failure reason come from the system.
class MVSyncFileSystem {
public:
    virtual ~MVSyncFileSystem() = default;

    static MVSyncFileSystem& defaultManager();

    virtual bool fileExists(const QString& path) const;
    virtual bool isDirectory(const QString& path) const;
    virtual QDateTime modificationDate(const QString& path) const;
    // Owner-only folders (0700), with the intermediate ones.
    virtual bool createDirectory(const QString& path, Error* error);
    virtual bool removeItem(const QString& path, Error* error); // a file or a whole folder
    virtual bool moveItem(const QString& from, const QString& to, Error* error);
    // Copies a file to a new name: never over an existing file; the copy is synced to the
    // disk before it counts, and a failed copy leaves nothing behind.
    virtual bool copyItem(const QString& from, const QString& to, Error* error);
    // Gives `to` the content of `from` as a new file created with link(2) (or O_EXCL where
    // the file system has no links): fails when `to` exists, whoever made it.
    virtual bool linkItem(const QString& from, const QString& to, Error* error);
    virtual bool readFile(const QString& path, QByteArray* data, Error* error) const;
    // Writes a new file (replacing one of the same name through a sibling and a rename) and
    // syncs it.
    virtual bool writeFile(const QString& path, const QByteArray& data, Error* error);

protected:
    // Writes `data` to the open descriptor; a seam for tests that fill the disk.
    virtual bool writeAll(int fd, const char* data, qint64 size, const QString& path, Error* error);
    static Error errnoError(int code, const QString& what, const QString& path);
};
