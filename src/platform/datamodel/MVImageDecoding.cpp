/*
 * Decodes images within size bounds and encodes them as JPEG. readImage and readImageFile each
 * open a device and hand it to readFrom, which does the checking and decoding. Failure gives a
 * null image, or empty bytes from jpegData.
 */
#include "platform/datamodel/MVImageDecoding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace MVImageDecoding {

namespace {

QImage readFrom(QIODevice* device) {
    QImageReader reader(device);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Checked before the pixels are decoded; an image whose size cannot be told beforehand is
    // refused. The product is taken in 64 bits so that it cannot overflow int.
    if (!size.isValid() || size.width() > MaximumSide || size.height() > MaximumSide ||
        qint64(size.width()) * size.height() > MaximumPixels)
        return QImage();
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

} // namespace

QImage readImage(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    return readFrom(&buffer);
}

QImage readImageFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    return readFrom(&file);
}

QByteArray jpegData(const QImage& image, int quality) {
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha: flatten onto white, as a printed picture would be.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is written.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(flat))
        return QByteArray();
    return bytes;
}

} // namespace MVImageDecoding
