/*
 * Writes the given members to a zip in a temporary directory with minizip and returns the finished
 * file's bytes. A failure to create, write, close or reopen the archive ends the process through
 * qFatal.
 */
#include "ZipFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <minizip/zip.h>
#include <zlib.h>

namespace ZipFixture {

QByteArray archive(const QList<Member>& members) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.zip"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        qFatal("cannot create the fixture archive");
    for (const Member& member : members) {
        zip_fileinfo info{};
        // The Unix mode sits in the upper 16 bits of the external attributes: 0120777 is 0xA1FF
        // and becomes 0xA1FF0000.
        info.external_fa = uLong(member.unixMode) << 16;
        // minizip wants the CRC before the data, since an encrypted member's header is built from
        // it.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(member.data.constData()), uInt(member.data.size()));
        const int opened = zipOpenNewFileInZip4_64(
            zip, member.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0,
            -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
            member.password.isEmpty() ? nullptr : member.password.constData(), crc, 3 << 8 /* made on Unix */, 0, 0);
        if (opened != ZIP_OK ||
            zipWriteInFileInZip(zip, member.data.constData(), unsigned(member.data.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK)
            qFatal("cannot write a fixture member");
    }
    // Closing writes the central directory, so the file is readable as a zip from here on.
    if (zipClose(zip, nullptr) != ZIP_OK)
        qFatal("cannot finish the fixture archive");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the fixture archive");
    return file.readAll();
}

} // namespace ZipFixture
