#pragma once

#include <QByteArray>
#include <QImage>

// Images from outside (attachments, dropped and chosen files) are read through here: the
// header is checked first, and a picture larger than the limits is refused before any pixel
// memory is taken, so a small hostile file cannot claim gigabytes.
namespace MVImageDecoding {

inline constexpr int MaximumSide = 16384;
inline constexpr qint64 MaximumPixels = qint64(100) * 1000 * 1000;

// A null image when the bytes are no readable image or one beyond the limits.
QImage readImage(const QByteArray& bytes);
QImage readImageFile(const QString& path);
// JPEG at the quality (0-100); empty on failure.
QByteArray jpegData(const QImage& image, int quality);

} // namespace MVImageDecoding
