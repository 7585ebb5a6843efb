/*
 * Draws a push button in separate steps so that its image can be moved without its title. The
 * style paints the bevel, naturalImageFrame() places the image, and the title is laid out from
 * that unshifted place.
 */
#include "OLButtonCell.h"

#include <QStyleOptionButton>
#include <QStylePainter>

// A 16 wide image, spacing 4 and a 40 wide title make a group of 60, which starts at x 20 in
// contents 100 wide from 0.
QRect OLButtonCell::naturalImageFrame(const QRect& contents, const QSize& imageSize, int titleWidth, int spacing) {
    const int groupWidth = imageSize.width() + (titleWidth > 0 ? spacing + titleWidth : 0);
    const int x = contents.x() + (contents.width() - groupWidth) / 2;
    const int y = contents.y() + (contents.height() - imageSize.height()) / 2;
    return QRect(QPoint(x, y), imageSize);
}

void OLButtonCell::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int spacing = 4;
    const int titleWidth = option.text.isEmpty() ? 0 : option.fontMetrics.horizontalAdvance(option.text);
    // A default QSize counts as empty, which below gives the title the whole contents rectangle,
    // centred.
    const QSize imageSize = option.icon.isNull() ? QSize() : option.iconSize;
    const QRect image = naturalImageFrame(contents, imageSize, titleWidth, spacing);
    if (!option.icon.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        option.icon.paint(&painter, imageFrame(image), Qt::AlignCenter, mode, isChecked() ? QIcon::On : QIcon::Off);
    }
    if (titleWidth > 0) {
        QRect title = contents;
        // With the image at 20 to 35 the title starts at 40, although the image is drawn from 12.
        if (!imageSize.isEmpty())
            title.setLeft(image.right() + 1 + spacing);
        const Qt::Alignment align = imageSize.isEmpty() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
        painter.drawItemText(title, int(align), option.palette, isEnabled(), option.text, QPalette::ButtonText);
    }
}
