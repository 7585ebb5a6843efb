/*
 * Carries out file changes with direct system calls, because the result has to be on disk before a
 * step reports success. New files are written, synced and closed, and then their folder is synced
 * so that the name lasts too. A failed write or copy removes its partial file. Failures come back
 * as input/output errors with the path and the system's message.
 */
#include "platform/sealbase/SealbaseFiles.h"

#include "platform/sealbase/SealbaseErrors.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// `err` is passed in because calls made after the failure, such as close, may change errno.
Error ioError(const QString& what, const QString& path, int err) {
    return SealbaseErrors::make(
        SealbaseErrorIo, QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err))));
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// write may take fewer bytes than offered, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated; a result of 0 counts as failure, which prevents an endless
// loop.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}
} // namespace

Error SealbaseFiles::createFile(const QString& path, const QByteArray& bytes) {
    // O_EXCL makes the call fail when the name is taken, so an existing file is not overwritten.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return ioError(QStringLiteral("cannot create"), path, errno);
    const bool ok = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    // Saved before close and unlink can replace it.
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(native(path).constData());
        return ioError(QStringLiteral("cannot write"), path, err);
    }
    return syncFolderOf(path);
}

// A read-only descriptor is enough: fsync flushes the file's data whichever descriptor wrote it.
Error SealbaseFiles::syncFile(const QString& path) {
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ioError(QStringLiteral("cannot open"), path, errno);
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    return ok ? Error() : ioError(QStringLiteral("cannot sync"), path, err);
}

Error SealbaseFiles::syncFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ioError(QStringLiteral("cannot open folder"), folder, errno);
    // Some file systems cannot sync a folder and answer EINVAL; that is accepted as success.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    const int err = errno;
    ::close(fd);
    return ok ? Error() : ioError(QStringLiteral("cannot sync folder"), folder, err);
}

Error SealbaseFiles::copyFile(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return SealbaseErrors::make(SealbaseErrorIo, source.errorString());
    const int fd = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return ioError(QStringLiteral("cannot create"), to, errno);
    bool ok = true;
    // Copies in pieces of 1 MiB. An empty piece before the end means that reading failed, and
    // stops the copy.
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        ok = !chunk.isEmpty() && writeAll(fd, chunk.constData(), chunk.size());
    }
    ok = ok && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(native(to).constData());
        // A failed read in QFile need not leave errno set, so EIO stands in for 0.
        return ioError(QStringLiteral("cannot copy to"), to, err ? err : EIO);
    }
    return syncFolderOf(to);
}

// rename swaps the name in one step, but only within one file system. `from` should be synced
// beforehand. An error from the folder sync comes after the swap: `to` is then already the new
// file.
Error SealbaseFiles::replaceFile(const QString& from, const QString& to) {
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        return ioError(QStringLiteral("cannot rename over"), to, errno);
    return syncFolderOf(to);
}

// A file that was already absent counts as removed.
bool SealbaseFiles::removeIfPresent(const QString& path) {
    return ::unlink(native(path).constData()) == 0 || errno == ENOENT;
}
