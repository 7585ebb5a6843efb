/*
 * Paints a one-page sheet with a title, an explanation, two QR codes and a date. Layout is
 * computed in points and scaled to the device, except for the code images, which are drawn pixel
 * for pixel. printWithDialog puts the print dialog in front and hands the accepted printer to
 * print.
 */
#include "synckey/handover/OLSyncKeyPrintout.h"

#include "platform/corekeyloft/ui/Prompts.h"
#include "synckey/handover/OLQRGenerator.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

QString OLSyncKeyPrintout::dateText(const QDate& date) {
    return QLocale().toString(date, QStringLiteral("d MMM yyyy"));
}

bool OLSyncKeyPrintout::print(QPrinter* printer, const QString& firstCode, const QString& secondCode,
                              const QDate& date) {
    printer->setPageMargins(margins(), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // Work in points inside the margins, whatever the printer's resolution.
    const QRectF page = printer->pageLayout().paintRect(QPageLayout::Point);
    // A point is 1/72 inch, so at 600 dpi one point becomes about 8.33 device pixels.
    const qreal toDevice = printer->resolution() / 72.0;
    painter.scale(toDevice, toDevice);

    // Font sizes in pixels of the point-based drawing, so the printer's resolution is not counted twice.
    QFont title = painter.font();
    title.setPixelSize(20);
    title.setBold(true);
    QFont body = painter.font();
    body.setPixelSize(11);

    // y runs down the page in points: the title at 36, the explanation at 76, the codes at 148.
    qreal y = 36;
    painter.setFont(title);
    painter.drawText(QRectF(0, y, page.width(), 30), Qt::AlignHCenter,
                     QCoreApplication::translate("OLSyncKeyPrintout", "Keyloft Sync Key Backup"));
    y += 40;
    painter.setFont(body);
    const QString explanation = QCoreApplication::translate(
        "OLSyncKeyPrintout",
        "Scan both codes with Keyloft on another computer and enter your "
        "master password to restore your Sync Key. The codes are encrypted with your master password; keep "
        "this sheet in a safe place.");
    const QRectF textBox(0, y, page.width(), 60);
    painter.drawText(textBox, Qt::TextWordWrap | Qt::AlignHCenter, explanation);
    y += 72;

    // Two codes side by side, each as wide as half the page allows; drawn at the printer's own
    // resolution so every module is whole device pixels.
    const qreal gap = 24;
    // On A4, about 595 points wide, the margins leave 555; half of that less the gap is 265.5, so
    // the cap of 240 applies. At 600 dpi each image is then 2000 pixels wide, and left comes to
    // 25.5, which centres the pair.
    const qreal side = qMin<qreal>((page.width() - gap) / 2, 240);
    const int pixels = int(side * toDevice);
    const QImage first = OLQRGenerator::createQRImageForString(firstCode, QSize(pixels, pixels));
    const QImage second = OLQRGenerator::createQRImageForString(secondCode, QSize(pixels, pixels));
    if (first.isNull() || second.isNull()) {
        painter.end();
        return false;
    }
    const qreal left = (page.width() - 2 * side - gap) / 2;
    const QImage codes[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const qreal x = left + i * (side + gap);
        // The position is set in points, then the scale is undone so that one image pixel covers
        // one device pixel. restore brings the point scale back for the caption.
        painter.save();
        painter.translate(x, y);
        painter.scale(1 / toDevice, 1 / toDevice);
        painter.drawImage(QPointF(0, 0), codes[i]);
        painter.restore();
        painter.drawText(QRectF(x, y + side + 6, side, 20), Qt::AlignHCenter,
                         QCoreApplication::translate("OLSyncKeyPrintout", "QR Code %1").arg(i + 1));
    }
    y += side + 40;
    painter.drawText(QRectF(0, y, page.width(), 20), Qt::AlignHCenter, dateText(date));
    return painter.end();
}

void OLSyncKeyPrintout::printWithDialog(QPrinter* printer, QWidget* parent, const QString& firstCode,
                                        const QString& secondCode, const QDate& date,
                                        std::function<void(bool printed)> done) {
    // Set before the dialog so that it opens with these margins; print sets them again afterwards.
    // The printer is captured as a bare pointer and must live until the callback has run.
    printer->setPageMargins(margins(), QPageLayout::Point);
    Prompts::shared().printDialog(printer, parent,
                                  QCoreApplication::translate("OLSyncKeyPrintout", "Print Backup Code"),
                                  [printer, firstCode, secondCode, date, done = std::move(done)](bool accepted) {
                                      done(accepted && print(printer, firstCode, secondCode, date));
                                  });
}
