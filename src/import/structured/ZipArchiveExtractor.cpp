/*
 * Unpacks a zip archive member by member through minizip, writing files below a resolved
 * destination folder. For each member extractAll reads the header, turns the name into a relative
 * path with safeRelativePath, checks kind, encryption and declared size, and only then creates
 * folders and inflates the data. A running count of members and of inflated bytes is held against
 * the limits. The first failure ends the run with an error and leaves earlier files in place.
 */
#include "import/structured/ZipArchiveExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>

#include <memory>
#include <sys/stat.h>

namespace {
const uLong UnixHost = 3;
const uLong EncryptedFlag = 1;
const int ReadChunk = 64 * 1024;

QString trZip(const char* text) {
    return QCoreApplication::translate("ZipArchiveExtractor", text);
}

Error zipError(ZipArchiveExtractor::ErrorCode code, const QString& reason) {
    return Error(ZipArchiveExtractor::ErrorDomain, code, trZip("The archive could not be unpacked."), reason);
}

// Lets unique_ptr close the archive on every return path of extractAll.
struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};

// The kind of file the member's Unix mode names, when the archive was made on Unix; a link or a
// device is never unpacked.
bool isSpecialFile(const unz_file_info64& info) {
    // The high byte of the version field names the system that made the archive; the upper half of
    // external_fa is read as a Unix mode only for that host.
    if ((info.version >> 8) != UnixHost)
        return false;
    // For example, external_fa 0xA1FF0000 gives mode 0120777 in octal, whose type bits 0120000
    // mean a symbolic link, so the member is refused.
    const mode_t mode = mode_t(info.external_fa >> 16);
    const mode_t type = mode & S_IFMT;
    // Type 0 means that the archiver recorded no file type; such a member counts as ordinary.
    return type != 0 && type != S_IFREG && type != S_IFDIR;
}

// Makes every missing folder of `path` below `root`, each readable by the owner alone.
bool makeOwnerOnlyPath(const QString& root, const QString& path) {
    // Walks down one component at a time: root /d and path /d/a/b make /d/a, then /d/a/b. Folders
    // that exist keep their permissions, and a plain file standing in the way makes mkdir fail.
    QString current = root;
    for (const QString& part : QDir(root).relativeFilePath(path).split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + part;
        if (QFileInfo(current).isDir())
            continue;
        if (!QDir().mkdir(current, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return false;
    }
    return true;
}
} // namespace

// Refuses a ".." component instead of resolving it, and drops empty and "." components:
// "a/./b//c/" becomes "a/b/c/", while "a/../b" gives an empty result.
QString ZipArchiveExtractor::safeRelativePath(const QByteArray& memberName) {
    if (memberName.isEmpty() || memberName.contains('\0') || memberName.contains('\\') || memberName.startsWith('/'))
        return {};
    const QString name = QString::fromUtf8(memberName);
    // Noted before the split, which discards the empty part after a trailing slash; extractAll
    // tells folders from files by that slash.
    const bool folder = name.endsWith(u'/');
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        // "C:" and the like would be absolute where drive letters mean something.
        if (part == QLatin1String("..") || (parts.isEmpty() && part.size() >= 2 && part.at(1) == u':'))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    // A name made only of "." and slashes, such as "./", has no component left and counts as
    // unsafe.
    if (parts.isEmpty())
        return {};
    return parts.join(u'/') + (folder ? QStringLiteral("/") : QString());
}

bool ZipArchiveExtractor::extractAll(const QString& archivePath, const QString& destination, Error* error) const {
    // Resolved to a path without links so that the parent check below can compare prefixes. It is
    // empty when the destination does not exist, which is reported as CannotOpen.
    const QString root = QFileInfo(destination).canonicalFilePath();
    std::unique_ptr<void, ArchiveCloser> archive(unzOpen64(QFile::encodeName(archivePath).constData()));
    if (root.isEmpty() || !archive)
        return Error::set(error, zipError(CannotOpen, trZip("The file is not a zip archive or cannot be read.")));
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK)
        return Error::set(error, zipError(DamagedArchive, trZip("The archive's directory cannot be read.")));
    // The count declared by the archive allows an early refusal; the loop also counts the members
    // it actually meets.
    if (qint64(global.number_entry) > m_limits.maximumMembers)
        return Error::set(
            error,
            zipError(LimitExceeded, trZip("The archive holds more than %1 members.").arg(m_limits.maximumMembers)));

    qint64 totalBytes = 0;
    qint64 members = 0;
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    for (int status = unzGoToFirstFile(archive.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(archive.get())) {
        if (status != UNZ_OK)
            return Error::set(error, zipError(DamagedArchive, trZip("A member of the archive cannot be read.")));
        if (++members > m_limits.maximumMembers)
            return Error::set(
                error,
                zipError(LimitExceeded, trZip("The archive holds more than %1 members.").arg(m_limits.maximumMembers)));
        unz_file_info64 info{};
        // The extra byte leaves room for the terminating NUL after a name of exactly the maximum
        // length.
        QByteArray name(m_limits.maximumNameLength + 1, '\0');
        if (unzGetCurrentFileInfo64(archive.get(), &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return Error::set(error, zipError(DamagedArchive, trZip("A member of the archive cannot be read.")));
        // size_filename is the full length even when the buffer received only part of the name, so
        // a cut-off name is refused and not used.
        if (info.size_filename > uLong(m_limits.maximumNameLength))
            return Error::set(error, zipError(UnsafeMember, trZip("A member name is too long.")));
        // Cut by the recorded length, not at the first NUL, so that a NUL inside the name reaches
        // safeRelativePath and is refused there.
        name.truncate(qsizetype(info.size_filename));

        const QString relative = safeRelativePath(name);
        // The message gives the member's position, counted from 1, and not its name.
        if (relative.isEmpty() || isSpecialFile(info))
            return Error::set(error, zipError(UnsafeMember, trZip("Member %1 of the archive is not a plain file "
                                                                  "or folder inside it.")
                                                                .arg(members)));
        if (info.flag & EncryptedFlag)
            return Error::set(error,
                              zipError(EncryptedMember, trZip("Member %1 of the archive is encrypted.").arg(members)));
        // Declared sizes may lie; they only refuse an archive early. The bytes inflated decide.
        if (qint64(info.uncompressed_size) > m_limits.maximumTotalBytes - totalBytes)
            return Error::set(
                error, zipError(LimitExceeded,
                                trZip("The archive unpacks to more than %1 bytes.").arg(m_limits.maximumTotalBytes)));

        // Joined only after the name has passed safeRelativePath; the raw member name is not used
        // as a path.
        const QString target = root + u'/' + relative;
        if (relative.endsWith(u'/')) {
            if (!makeOwnerOnlyPath(root, target))
                return Error::set(error, zipError(CannotWrite, trZip("A folder of the archive cannot be created.")));
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        // An existing link to a folder passes the isDir test, so the parent is resolved and must
        // still lie in root. The slash added to both sides keeps /d2 from matching root /d.
        if (!makeOwnerOnlyPath(root, parent) || !(QFileInfo(parent).canonicalFilePath() + u'/').startsWith(root + u'/'))
            return Error::set(error, zipError(CannotWrite, trZip("A folder of the archive cannot be created.")));
        // exists() follows links and answers false for a dangling one, hence the separate link
        // test. Of two members with the same path the first one wins, and a skipped member adds
        // nothing to totalBytes.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue; // an existing file is kept

        QFile file(target);
        // NewOnly never follows a link and never replaces a file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return Error::set(error, zipError(CannotWrite, file.errorString()));
        if (unzOpenCurrentFile(archive.get()) != UNZ_OK)
            return Error::set(error, zipError(DamagedArchive, trZip("A member of the archive cannot be read.")));
        int read = 0;
        // Zero ends the data and a negative value is an inflate error; both leave the loop and are
        // told apart after the member is closed.
        while ((read = unzReadCurrentFile(archive.get(), buffer.data(), unsigned(buffer.size()))) > 0) {
            // Counted before the write, so the chunk that crosses the limit does not reach the
            // file.
            totalBytes += read;
            if (totalBytes > m_limits.maximumTotalBytes) {
                unzCloseCurrentFile(archive.get());
                return Error::set(
                    error,
                    zipError(LimitExceeded,
                             trZip("The archive unpacks to more than %1 bytes.").arg(m_limits.maximumTotalBytes)));
            }
            if (file.write(buffer.constData(), read) != read) {
                unzCloseCurrentFile(archive.get());
                return Error::set(error, zipError(CannotWrite, file.errorString()));
            }
        }
        // Closing checks the member's CRC once it was read to the end.
        const int closed = unzCloseCurrentFile(archive.get());
        if (read < 0 || closed != UNZ_OK)
            return Error::set(error, zipError(DamagedArchive, trZip("A member of the archive is damaged.")));
        // QFile buffers writes, so a full disk may show only here; the destructor would close the
        // file without reporting it.
        if (!file.flush())
            return Error::set(error, zipError(CannotWrite, file.errorString()));
    }
    return true;
}
