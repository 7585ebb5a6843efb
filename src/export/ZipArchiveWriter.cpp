/*
 * Packs a folder tree into an archive through minizip, one entry per folder or file.
 * writeArchive() opens the archive, adds the top folder, then walks the sorted paths and hands
 * each to addFolder() or addFile(), which both start their entry with openEntry(). Entries are
 * strictly sequential: one must be closed before the next is opened. The first failure sets the
 * error and ends the run, and what was written up to then stays at the archive path for the caller
 * to remove.
 */
#include "export/ZipArchiveWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <zip.h>
#include <zlib.h>

#include <memory>

namespace ZipArchiveWriter {

namespace {
// addFile() holds at most this many bytes of a file at once, so a large file does not have to fit
// in memory.
constexpr qint64 ChunkSize = 64 * 1024;
// The classic size fields have 32 bits, and their all-ones value marks a size stored in the zip64
// extra field. A file of exactly this size therefore needs zip64 too.
constexpr uLong Zip64Threshold = 0xFFFFFFFFUL;
// The high byte, 3, names Unix as the host system, which makes extractors read a Unix mode from
// the upper half of the external attributes. The low byte, 20, stands for version 2.0 of the
// format.
constexpr uLong MadeByUnix = 3 << 8 | 20;
constexpr uLong UTF8NamesFlag = 1 << 11;
// A regular file that its owner alone may read and write; the folder mode below likewise gives
// access to the owner alone.
constexpr uLong FileMode = 0100600;
constexpr uLong FolderMode = 040700;
constexpr uLong MSDOSFolderAttribute = 0x10;

// Closes the archive on the early returns of writeArchive(), where the result no longer matters.
// The successful path closes it by hand.
struct ZipCloser {
    void operator()(void* zip) const { zipClose(zip, nullptr); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

bool fail(Error* error, int code, const QString& reason) {
    return Error::set(error,
                      Error(ErrorDomain, code,
                            QCoreApplication::translate("ZipArchiveWriter", "The archive cannot be written."), reason));
}

zip_fileinfo fileInfo(const QFileInfo& info, bool folder) {
    zip_fileinfo zi{};
    const QDateTime time = info.lastModified();
    zi.tmz_date.tm_sec = uInt(time.time().second());
    zi.tmz_date.tm_min = uInt(time.time().minute());
    zi.tmz_date.tm_hour = uInt(time.time().hour());
    zi.tmz_date.tm_mday = uInt(time.date().day());
    // minizip counts months from 0 and QDate from 1, so March goes from 3 to 2.
    zi.tmz_date.tm_mon = uInt(time.date().month() - 1);
    zi.tmz_date.tm_year = uInt(time.date().year());
    zi.external_fa = folder ? (FolderMode << 16 | MSDOSFolderAttribute) : FileMode << 16;
    return zi;
}

bool openEntry(void* zip, const QString& name, const QFileInfo& info, bool folder) {
    const zip_fileinfo zi = fileInfo(info, folder);
    const int zip64 = !folder && quint64(info.size()) >= Zip64Threshold ? 1 : 0;
    return zipOpenNewFileInZip4_64(zip, name.toUtf8().constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                   folder ? 0 : Z_DEFLATED, folder ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                   DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, MadeByUnix, UTF8NamesFlag,
                                   zip64) == ZIP_OK;
}

// The slash at the end of the name is what marks an entry as a folder. It has no data, so it is
// closed right after it is opened.
bool addFolder(void* zip, const QString& name, const QFileInfo& info, Error* error) {
    if (!openEntry(zip, name + u'/', info, true) || zipCloseFileInZip(zip) != ZIP_OK)
        return fail(error, 1, name);
    return true;
}

bool addFile(void* zip, const QString& name, const QFileInfo& info, Error* error) {
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, 2, file.errorString());
    if (!openEntry(zip, name, info, false))
        return fail(error, 1, name);
    bool written = true;
    while (written && !file.atEnd()) {
        const QByteArray chunk = file.read(ChunkSize);
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return fail(error, 2, file.errorString());
        written = zipWriteInFileInZip(zip, chunk.constData(), unsigned(chunk.size())) == ZIP_OK;
    }
    // The close comes first in the condition so that the entry is ended even when a write failed.
    if (zipCloseFileInZip(zip) != ZIP_OK || !written)
        return fail(error, 1, name);
    return true;
}
} // namespace

bool writeArchive(const QString& folder, const QString& archivePath, Error* error) {
    const QFileInfo top(folder);
    ZipHandle zip(zipOpen64(QFile::encodeName(archivePath).constData(), APPEND_STATUS_CREATE));
    if (!zip)
        return fail(error, 1, archivePath);
    // The folder path must not end in a slash, as QFileInfo would then give an empty name and the
    // entries would lose their top folder.
    const QString topName = top.fileName();
    if (!addFolder(zip.get(), topName, top, error))
        return false;
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    paths.sort(); // a stable archive order: every folder comes before what it holds
    const QDir root(folder);
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Links are sorted out before isDir(), which follows a link and would report on its
        // target.
        if (info.isSymLink())
            continue;
        const QString name = topName + u'/' + root.relativeFilePath(path);
        if (info.isDir() ? !addFolder(zip.get(), name, info, error) : !addFile(zip.get(), name, info, error))
            return false;
    }
    // Closing writes the central directory, without which the archive is unreadable, so the result
    // has to be checked. release() comes first because ZipCloser would otherwise close the handle
    // a second time.
    if (zipClose(zip.release(), nullptr) != ZIP_OK)
        return fail(error, 1, archivePath);
    return true;
}

} // namespace ZipArchiveWriter
