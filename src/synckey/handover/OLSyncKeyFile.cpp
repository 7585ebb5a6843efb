/*
 * Turns the payload strings into file content and writes it through POSIX calls, which give
 * control over the file mode and the error codes.
 */
#include "OLSyncKeyFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OLSyncKeyFile {

QByteArray contentForPayloadStrings(const QStringList& strings, QString* error) {
    if (strings.size() != 2) {
        if (error)
            *error = QStringLiteral("Unexpected number of QR codes.");
        return {};
    }
    return strings.join(QLatin1Char('\n')).toUtf8();
}

bool write(const QString& path, const QByteArray& content, QString* error) {
    auto fail = [error](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    // O_TRUNC empties an existing file at once, so a later failure leaves it empty or partly
    // written.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(errno);
    // An existing file keeps its mode through O_CREAT; the key file is the owner's alone.
    if (::fchmod(fd, 0600) != 0) {
        // errno is saved first because close may overwrite it.
        const int code = errno;
        ::close(fd);
        return fail(code);
    }
    qsizetype written = 0;
    // write may take fewer bytes than asked, so the loop continues from the count reached and
    // retries after a signal.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        written += n;
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0)
        return fail(errno);
    return true;
}

QString pathWithExtension(const QString& path) {
    // "a.SYNCKEY" stays as it is; "a.txt" becomes "a.txt.synckey".
    const QString suffix = QLatin1Char('.') + Extension;
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

} // namespace OLSyncKeyFile
