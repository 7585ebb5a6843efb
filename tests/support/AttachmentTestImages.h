#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The bytes of a plain image of that size and colour in that format ("PNG", "BMP"...).
inline QByteArray imageBytes(int width, int height, const char* format, Qt::GlobalColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray pngBytes(int width, int height, Qt::GlobalColor color = Qt::darkCyan) {
    return imageBytes(width, height, "PNG", color);
}

// Uncompressed, so large for its size.
inline QByteArray bmpBytes(int width, int height, Qt::GlobalColor color = Qt::blue) {
    return imageBytes(width, height, "BMP", color);
}
