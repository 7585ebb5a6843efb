#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// QR codes of the sync-key hand-over, made and read with ZXing-C++.
//
// A code holds its text as UTF-8 in byte mode, at the encoder's default error-correction level,
// with a quiet zone of four modules. The image fills the target size as far as one uniform scale
// allows: the code's extent in modules (quiet zone included) is scaled by min(W / w, H / h), the
// pixel size is truncated to whole pixels, and the modules are drawn nearest neighbour in one
// grey channel, so they stay hard-edged.
class OLQRGenerator {
public:
    // The image of a string for a target size in pixels (one pixel per point); a null image when
    // the string can't be encoded (empty, or too long for a QR code) or the target is empty.
    static QImage createQRImageForString(const QString& text, const QSize& size);
    // The pixel size for a code of the given extent (in modules) drawn into a target size.
    static QSize bitmapSizeForExtent(const QSize& extent, const QSizeF& target);
    // The extent in modules, quiet zone included, of the code of a string; empty when it can't be
    // encoded.
    static QSize extentForString(const QString& text);
};

// Finds the QR codes in a picture and gives their texts, in the reader's order. Pictures may be
// rotated, tilted or blurred a little, as a camera sees a screen or a printout.
class OLQRReader {
public:
    static QStringList readQRCodes(const QImage& image);
};
