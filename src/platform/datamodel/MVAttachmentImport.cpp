/*
 * Reads a file or takes bytes, can shrink an image to the size limit, and makes an attachment with
 * its thumbnail. fromURL checks the address and the type, then reads through readRegularFile,
 * which has its own, larger bound. Neither fromURL nor makeAttachment applies the attachment
 * limit: isTooLarge reports it, and compressAttachment must run before makeAttachment to have an
 * effect. The limit is one value for the whole process, shared by all imports.
 */
#include "platform/datamodel/MVAttachmentImport.h"

#include "platform/foundation/Logging.h"
#include "platform/datamodel/MVImageDecoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace {
constexpr qint64 StandardMaxAttachmentSize = qint64(10) * 1000 * 1000;
// Zero or less means that the standard limit applies.
qint64 g_maxAttachmentSize = 0;

// The thumbnail's bounds: twice the grid's image area, so it stays sharp on dense screens.
constexpr int ThumbnailWidth = 360;
constexpr int ThumbnailHeight = 300;

QString tr(const char* text) {
    return QCoreApplication::translate("MVAttachmentImport", text);
}

// Reads a regular file whole. Anything else (a FIFO, a device, a folder, a socket) is refused
// before it is opened, and again on the opened descriptor, so a file swapped in between is
// refused as well. Opening never blocks and never makes a terminal the controlling one.
std::optional<QByteArray> readRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat before {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (::stat(native.constData(), &before) != 0 || !S_ISREG(before.st_mode))
        return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat opened {};
    std::optional<QByteArray> result;
    // Device and inode together identify a file, so a match shows that the descriptor is the file
    // examined above. A mismatch falls through to the close with no result.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_dev == before.st_dev &&
        opened.st_ino == before.st_ino && opened.st_size <= MVAttachmentImport::ReadLimit) {
        QByteArray data;
        data.reserve(qsizetype(opened.st_size));
        char chunk[65536];
        bool failed = false;
        // Reads to the end of the file instead of relying on st_size, which can be out of date by
        // now.
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failed = true;
                break;
            }
            // Checked before appending, so the data never exceeds ReadLimit.
            if (data.size() + n > MVAttachmentImport::ReadLimit) {
                failed = true; // grew past the limit while being read
                break;
            }
            data.append(chunk, qsizetype(n));
        }
        // A partial read is dropped whole. An empty file gives an empty array, which is still a
        // result and not a refusal.
        if (!failed)
            result = std::move(data);
    }
    ::close(fd);
    return result;
}

QByteArray thumbnailFor(const QByteArray& data) {
    QImage image = MVImageDecoding::readImage(data);
    if (image.isNull())
        return {};
    // Only shrinks: 1200 by 1000 becomes 360 by 300, 4000 by 1000 becomes 360 by 90, and smaller
    // images keep their size.
    if (image.width() > ThumbnailWidth || image.height() > ThumbnailHeight)
        image = image.scaled(ThumbnailWidth, ThumbnailHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
} // namespace

MVAttachmentImport::MVAttachmentImport(const QString& name, const QByteArray& data, const QString& mimeType)
    : m_name(name), m_data(data), m_mimeType(mimeType) {}

MVAttachmentImportPtr MVAttachmentImport::fromURL(const QUrl& url, FileTypes types) {
    if (!url.isLocalFile() || (types == SupportedTypes && !DMFileAttachment::isFileURLSupportedType(url)))
        return {};
    const QString path = url.toLocalFile();
    const std::optional<QByteArray> data = readRegularFile(path);
    if (!data) {
        qCInfo(lcAttachments) << "Not a readable regular file, skipped.";
        return {};
    }
    const QString name = QFileInfo(path).fileName();
    // The media type comes from the file name; the bytes are not consulted.
    return MVAttachmentImportPtr::create(name, *data, DMFileAttachment::mimeTypeForFileName(name));
}

bool MVAttachmentImport::isTooLarge() const {
    return m_data.size() > maxAttachmentSize();
}

qint64 MVAttachmentImport::maxAttachmentSize() {
    return g_maxAttachmentSize > 0 ? g_maxAttachmentSize : StandardMaxAttachmentSize;
}

void MVAttachmentImport::setMaxAttachmentSize(qint64 bytes) {
    g_maxAttachmentSize = bytes;
}

QString MVAttachmentImport::maxAttachmentSizeFormatted() {
    // The locale is fixed, so the text does not follow the system's language; SI units make
    // 10,000,000 bytes "10 MB".
    return QLocale(QLocale::English).formattedDataSize(maxAttachmentSize(), 0, QLocale::DataSizeSIFormat);
}

void MVAttachmentImport::compressAttachment() {
    m_completedCompression = false;
    m_importErrorMessage.clear();
    QImage image;
    // The image is decoded inside the condition, and only once the media type has passed as an
    // image.
    if (DMFileAttachment::fileTypeForMimeType(m_mimeType) != DMFileAttachment::ImageFile ||
        (image = MVImageDecoding::readImage(m_data)).isNull()) {
        m_importErrorMessage = tr("This file cannot be compressed.");
        m_completedCompression = true;
        return;
    }
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The temporary painter ends with this statement, before the painted image is used.
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    QByteArray jpeg;
    // Each pass encodes, then cuts both sides to three quarters if the result is too big: 4000 by
    // 3000 is tried first, then 3000 by 2250. After twelve encodings it gives up.
    for (int step = 0; step < 12; ++step) {
        jpeg.clear();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
        if (jpeg.size() <= maxAttachmentSize())
            break;
        image = image.scaled(image.size() * 0.75, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // An empty result means that encoding failed; it would pass the size test, so it is checked
    // separately.
    if (jpeg.isEmpty() || jpeg.size() > maxAttachmentSize()) {
        m_importErrorMessage = tr("The image is still too large after compression.");
    } else {
        m_data = jpeg;
        m_mimeType = QStringLiteral("image/jpeg");
        // "trip.2.png" becomes "trip.2.jpg"; a name such as ".png" has no base name and becomes
        // ".png.jpg".
        const QFileInfo info(m_name);
        m_name = (info.completeBaseName().isEmpty() ? m_name : info.completeBaseName()) + QStringLiteral(".jpg");
    }
    // Set after a failure too: it means finished, and the error message tells the outcome.
    m_completedCompression = true;
}

DMFileAttachmentPtr MVAttachmentImport::makeAttachment() const {
    auto attachment = DMFileAttachmentPtr::create(m_name, m_data, m_mimeType);
    // An empty thumbnail tells the views that none can be had (a PDF, an unreadable image).
    attachment->setThumbnailData(attachment->fileType() == DMFileAttachment::ImageFile ? thumbnailFor(m_data)
                                                                                       : QByteArray());
    return attachment;
}
