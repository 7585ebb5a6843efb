// Makes QR pictures from text and reads texts back out of pictures, with ZXing doing the coding
// both ways. Drawing goes through encode, which gives a matrix of one element per module, then
// bitmapSizeForExtent for the picture size, then a sampling loop that picks a module for each
// pixel. The define has to stand before the ZXing includes, because their headers look at it.
#define ZX_USE_UTF8 1

#include "synckey/handover/OLQRGenerator.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace {

// White modules on each side, so an extent is the symbol plus 8: the smallest QR code, 21 modules
// across, gives 29.
constexpr int QuietZone = 4;

std::optional<ZXing::BitMatrix> encode(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setEncoding(ZXing::CharacterSet::UTF8).setMargin(QuietZone);
        // A size of 0 x 0 gives one element per module.
        return writer.encode(text.toUtf8().toStdString(), 0, 0);
    } catch (const std::exception&) {
        return std::nullopt; // too long for any QR version
    }
}

} // namespace

QSize OLQRGenerator::bitmapSizeForExtent(const QSize& extent, const QSizeF& target) {
    if (extent.isEmpty() || target.isEmpty())
        return {};
    const double w = extent.width(), h = extent.height();
    const double scaleX = target.width() / w, scaleY = target.height() / h;
    // The smaller ratio makes both sides fit. An extent of 29 x 29 in a target of 290 x 320 has
    // ratios 10 and about 11.03, so 10 is used and the picture is 290 x 290.
    const double scale = scaleX < scaleY ? scaleX : scaleY;
    return QSize(int(static_cast<unsigned>(scale * w)), int(static_cast<unsigned>(scale * h)));
}

QSize OLQRGenerator::extentForString(const QString& text) {
    const std::optional<ZXing::BitMatrix> matrix = encode(text);
    return matrix ? QSize(matrix->width(), matrix->height()) : QSize();
}

QImage OLQRGenerator::createQRImageForString(const QString& text, const QSize& size) {
    const std::optional<ZXing::BitMatrix> matrix = encode(text);
    if (!matrix)
        return {};
    const int w = matrix->width(), h = matrix->height();
    const QSize pixels = bitmapSizeForExtent(QSize(w, h), QSizeF(size));
    if (pixels.isEmpty())
        return {};
    // The untruncated scale is worked out again for sampling, since the whole-pixel size may have
    // lost a fraction.
    const double scaleX = double(size.width()) / w, scaleY = double(size.height()) / h;
    const double scale = scaleX < scaleY ? scaleX : scaleY;

    QImage image(pixels, QImage::Format_Grayscale8);
    // Nearest neighbour: every pixel takes the module under its centre.
    std::vector<int> moduleX(size_t(pixels.width()));
    // Columns map the same way in every row, so they are worked out once. At scale 2.5, pixels 0
    // and 1 fall in module 0 and pixels 2 to 4 in module 1. The min keeps rounding at the edge
    // inside the matrix.
    for (int x = 0; x < pixels.width(); ++x)
        moduleX[size_t(x)] = std::min(w - 1, int(std::floor((x + 0.5) / scale)));
    for (int y = 0; y < pixels.height(); ++y) {
        const int my = std::min(h - 1, int(std::floor((y + 0.5) / scale)));
        // QImage pads its rows to 32 bits, so a row can't be found by multiplying y by the width.
        uchar* line = image.scanLine(y);
        for (int x = 0; x < pixels.width(); ++x)
            line[x] = matrix->get(moduleX[size_t(x)], my) ? 0 : 255;
    }
    return image;
}

QStringList OLQRReader::readQRCodes(const QImage& picture) {
    if (picture.isNull())
        return {};
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // The view only points at grey's pixels, so grey has to live until ReadBarcodes is done; the
    // row length is passed because of the padding.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode).setTryHarder(true).setTryRotate(true);
    QStringList texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid())
            texts.append(QString::fromStdString(result.text()));
    }
    return texts;
}
