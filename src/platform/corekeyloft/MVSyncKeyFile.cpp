/*
 * Reads and writes the small text file that carries the encrypted sync key. Reading goes from an
 * open descriptor through checks of type, size and encoding to one payload string, and each failed
 * check has its own error code. Writing takes exactly two strings, joins them with the line feed
 * that reading splits on, and replaces the target in one step.
 */
#include "platform/corekeyloft/MVSyncKeyFile.h"

#include "platform/corekeyloft/MVSessionSyncKeyCryptInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
Error fileError(int code, const QString& description, const QString& reason = {}) {
    return Error(MVSyncKeyFile::errorDomain(), code, description, reason);
}
} // namespace

QString MVSyncKeyFile::errorDomain() {
    return QStringLiteral("MVSyncKeyFileErrorDomain");
}

bool MVSyncKeyFile::readPayload(const QString& path, QString* payload, Error* error) {
    const QString name = QFileInfo(path).fileName();
    // Opened without following a link, then checked on the open descriptor, so that the file
    // read is the file checked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // With O_NOFOLLOW, open fails with ELOOP when the last part of the path is a symbolic link, so
    // that case is reported as a wrong kind of file and not as a read failure.
    if (fd < 0) {
        const int code = errno == ELOOP ? NotRegularFile : ReadFailed;
        return Error::set(error, fileError(code, code == NotRegularFile
                                                     ? QObject::tr("\"%1\" is not a regular file").arg(name)
                                                     : QObject::tr("\"%1\" could not be read: %2")
                                                           .arg(name, QString::fromLocal8Bit(strerror(errno)))));
    }
    struct stat info {};
    QByteArray bytes;
    // Failures are collected here and returned after the close, so that every path closes the
    // descriptor.
    Error failure;
    if (::fstat(fd, &info) != 0) {
        failure = fileError(
            ReadFailed, QObject::tr("\"%1\" could not be read: %2").arg(name, QString::fromLocal8Bit(strerror(errno))));
    } else if (!S_ISREG(info.st_mode)) {
        // A folder can be opened for reading, and O_NONBLOCK lets a pipe open without waiting for
        // a writer, so both get this far and are refused here.
        failure = fileError(NotRegularFile, QObject::tr("\"%1\" is not a regular file").arg(name));
    } else if (info.st_size > MaximumFileSize) {
        failure = fileError(TooLarge, QObject::tr("\"%1\" is too large to be a Sync Key file").arg(name));
    } else {
        // QFile does not close a descriptor handed to it this way by default; the close below
        // does. One byte more than the limit is asked for, so that a file that grew after fstat
        // shows itself: 65536 bytes pass, 65537 do not.
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly))
            failure = fileError(ReadFailed, QObject::tr("\"%1\" could not be read: %2").arg(name, file.errorString()));
        else
            bytes = file.read(MaximumFileSize + 1);
        if (!failure && bytes.size() > MaximumFileSize)
            failure = fileError(TooLarge, QObject::tr("\"%1\" is too large to be a Sync Key file").arg(name));
    }
    ::close(fd);
    if (failure)
        return Error::set(error, failure);

    // Stateless makes a character cut off at the end of the data an error. The decoding runs when
    // the result becomes a QString, so hasError is asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return Error::set(error, fileError(NotUtf8, QObject::tr("\"%1\" is not a text file in UTF-8").arg(name)));
    // A line feed at the end counts as a separator: one code followed by a line feed gives two
    // parts, the second empty, and goes through the merge. Three or more parts leave the result
    // empty and are refused.
    const QStringList parts = text.split(QChar(u'\n'));
    QString result;
    if (parts.size() == 1)
        result = parts.first();
    else if (parts.size() == 2)
        result = MVSessionSyncKeyCryptInfo::consolidateUrlStringsIntoSingleURLStringWithMergedParams(parts);
    if (result.isEmpty())
        return Error::set(error, fileError(NotSyncKey, QObject::tr("\"%1\" does not contain a Sync Key").arg(name)));
    *payload = result;
    return true;
}

bool MVSyncKeyFile::write(const QString& path, const QStringList& qrURLStrings, Error* error) {
    if (qrURLStrings.size() != 2)
        return Error::set(error, fileError(WriteFailed, QObject::tr("Unexpected number of QR codes.")));
    const QByteArray text = contentForPayloadStrings(qrURLStrings);
    // Written to a temporary file beside the target and renamed over it, so that a failed save
    // leaves the earlier file (or none) and never a part of the new one. The temporary file takes
    // the old file's mode when there is one: the key file is set to the owner's alone afterwards.
    QSaveFile file(path);
    // The mode is narrowed before the first byte is written, so the key text is never in a file
    // that others may read. The order of the conditions is the order of the steps, and commit does
    // the rename.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(text) != text.size() || !file.commit()) {
        // Read before cancelWriting, which sets an error of its own.
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error::set(
            error,
            fileError(WriteFailed, reason.isEmpty() ? QObject::tr("The Sync Key file could not be saved") : reason));
    }
    return true;
}

QByteArray MVSyncKeyFile::contentForPayloadStrings(const QStringList& qrURLStrings) {
    return qrURLStrings.join(QChar(u'\n')).toUtf8();
}

QString MVSyncKeyFile::pathWithExtension(const QString& path) {
    const QString suffix = QLatin1Char('.') + Extension;
    // The comparison ignores case: "Key.SYNCKEY" stays as it is, while "key.txt" becomes
    // "key.txt.synckey".
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}
