/*
 * Wraps POSIX file calls so that failures come back as an Error with the errno code and the path.
 * Copies and whole-file writes share one write loop and flush the data to disk before they report
 * success. Operations that add or rename an entry through a move, copy, link or file write then
 * flush the containing directory too. Copies and links refuse an existing target, while moves and
 * file writes replace it.
 */
#include "platform/corekeyloft/MVSyncFileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kFileDomain = QStringLiteral("NSPOSIXErrorDomain");

// A new or renamed entry can be lost in a power failure until its directory is flushed. This is
// best effort: a failure here is not reported.
void syncDirectoryOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

MVSyncFileSystem& MVSyncFileSystem::defaultManager() {
    static MVSyncFileSystem manager;
    return manager;
}

// The message shows only the last path component; the full path travels in the error's extra
// values under "path".
Error MVSyncFileSystem::errnoError(int code, const QString& what, const QString& path) {
    return Error(kFileDomain, code, QStringLiteral("%1 \u201C%2\u201D failed").arg(what, QFileInfo(path).fileName()),
                 QString::fromLocal8Bit(std::strerror(code)), {{QStringLiteral("path"), path}});
}

bool MVSyncFileSystem::fileExists(const QString& path) const {
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

bool MVSyncFileSystem::isDirectory(const QString& path) const {
    return QFileInfo(path).isDir();
}

QDateTime MVSyncFileSystem::modificationDate(const QString& path) const {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // Nanoseconds are cut to milliseconds: 10 s and 250000000 ns become 10250.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                          QTimeZone::utc());
}

bool MVSyncFileSystem::createDirectory(const QString& path, Error* error) {
    QString built;
    // Builds the path up one part at a time. "/a/b" splits into "", "a" and "b", giving "", "/a"
    // and "/a/b"; the empty first step is skipped.
    const QStringList parts = QDir::cleanPath(path).split(u'/');
    for (int i = 0; i < parts.size(); ++i) {
        built += (i == 0 ? QString() : QStringLiteral("/")) + parts[i];
        if (built.isEmpty() || isDirectory(built))
            continue;
        // EEXIST is accepted because another process may create the folder between the check and
        // this call.
        if (::mkdir(QFile::encodeName(built).constData(), 0700) != 0 && errno != EEXIST)
            return Error::set(error, errnoError(errno, QStringLiteral("Creating the folder"), built));
    }
    return true;
}

bool MVSyncFileSystem::removeItem(const QString& path, Error* error) {
    const QFileInfo info(path);
    // A link to a folder is removed as a link, so the folder it points to keeps its contents.
    if (info.isDir() && !info.isSymLink()) {
        // errno may still be 0 after a failed recursive removal, so EIO stands in for it.
        if (!QDir(path).removeRecursively())
            return Error::set(error, errnoError(errno ? errno : EIO, QStringLiteral("Removing"), path));
        return true;
    }
    if (::unlink(QFile::encodeName(path).constData()) != 0)
        return Error::set(error, errnoError(errno, QStringLiteral("Removing"), path));
    return true;
}

bool MVSyncFileSystem::moveItem(const QString& from, const QString& to, Error* error) {
    // rename replaces an existing target in one step, but fails between file systems; there is no
    // copy fallback here.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Error::set(error, errnoError(errno, QStringLiteral("Moving"), from));
    syncDirectoryOf(to);
    return true;
}

bool MVSyncFileSystem::writeAll(int fd, const char* data, qint64 size, const QString& path, Error* error) {
    qint64 done = 0;
    // write may accept fewer bytes than asked, so the loop goes on from what was done. A signal
    // that interrupts it before any byte is written only causes another try.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Error::set(error, errnoError(errno, QStringLiteral("Writing"), path));
        }
        done += n;
    }
    return true;
}

bool MVSyncFileSystem::copyItem(const QString& from, const QString& to, Error* error) {
    QByteArray data;
    // The whole source is read into memory before the target is created, so an unreadable source
    // leaves no target behind.
    if (!readFile(from, &data, error))
        return false;
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL makes an existing target an error, and 0600 limits the copy to the owner whatever the
    // source's mode was.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error::set(error, errnoError(errno, QStringLiteral("Copying"), to));
    Error failure;
    bool ok = writeAll(fd, data.constData(), data.size(), to, &failure);
    if (ok && ::fsync(fd) != 0) {
        failure = errnoError(errno, QStringLiteral("Copying"), to);
        ok = false;
    }
    // close can report a late write error. It counts only when nothing failed earlier, so the
    // first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        failure = errnoError(errno, QStringLiteral("Copying"), to);
        ok = false;
    }
    // Removes the incomplete target, which this call created itself.
    if (!ok) {
        ::unlink(target.constData());
        return Error::set(error, failure);
    }
    syncDirectoryOf(to);
    return true;
}

bool MVSyncFileSystem::linkItem(const QString& from, const QString& to, Error* error) {
    const QByteArray source = QFile::encodeName(from), target = QFile::encodeName(to);
    // link fails if the target exists, so two callers cannot both claim the same name.
    if (::link(source.constData(), target.constData()) == 0) {
        syncDirectoryOf(to);
        return true;
    }
    const int code = errno;
    // These codes mean that a hard link is not possible here, for instance across file systems.
    // Others, such as EEXIST, are real failures and are returned.
    if (code != EPERM && code != EXDEV && code != ENOTSUP && code != ENOSYS)
        return Error::set(error, errnoError(code, QStringLiteral("Creating"), to));
    return copyItem(from, to, error); // O_EXCL: never over an existing file
}

bool MVSyncFileSystem::readFile(const QString& path, QByteArray* data, Error* error) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error::set(error, errnoError(errno ? errno : ENOENT, QStringLiteral("Reading"), path));
    *data = file.readAll();
    // readAll returns what it got even when reading stops early, so the error state has to be
    // checked separately.
    if (file.error() != QFile::NoError)
        return Error::set(error, errnoError(EIO, QStringLiteral("Reading"), path));
    return true;
}

bool MVSyncFileSystem::writeFile(const QString& path, const QByteArray& data, Error* error) {
    // The data is written beside the target and renamed over it, so a reader of the path sees the
    // old content or the complete new one.
    const QString partial = path + QStringLiteral(".partial");
    // A partial file left by an interrupted write would make the exclusive open below fail.
    if (fileExists(partial))
        ::unlink(QFile::encodeName(partial).constData());
    const int fd = ::open(QFile::encodeName(partial).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error::set(error, errnoError(errno, QStringLiteral("Writing"), path));
    Error failure;
    // Flushed before the rename, so that after a crash the final name does not point to data that
    // never reached the disk.
    bool ok = writeAll(fd, data.constData(), data.size(), path, &failure) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        if (!failure)
            failure = errnoError(errno, QStringLiteral("Writing"), path);
        ::unlink(QFile::encodeName(partial).constData());
        return Error::set(error, failure);
    }
    syncDirectoryOf(path);
    return true;
}
