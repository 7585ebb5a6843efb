#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// The PNG bytes of a plain image of that size and colour.
inline QByteArray pngBytes(int width, int height, Qt::GlobalColor color = Qt::darkCyan) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}
