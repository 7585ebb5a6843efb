/*
 * Computes window geometry from plain sizes, without touching a widget or screen.
 */
#include "attachments/OLAttachmentWindowSizing.h"

#include <cmath>

namespace OLAttachmentWindowSizing {

QSize contentSize(QSize content, QSize visibleArea) {
    // An empty content is returned as it is, which also keeps the division below from a zero
    // height.
    if (content.width() <= 0 || content.height() <= 0)
        return content;
    const double aspect = double(content.width()) / double(content.height());
    const int maxHeight = visibleArea.height() - ScreenMargin;
    const int maxWidth = visibleArea.width() - ScreenMargin;
    if (content.height() <= maxHeight)
        return content;
    // In a visible area of 1000 x 840 the limits are 960 x 800. A 2000 x 1000 content would need a
    // width of 1600 at full height, so it becomes 960 x 480; a 1000 x 1000 content becomes 800 x
    // 800.
    if (aspect * maxHeight > maxWidth)
        return QSize(maxWidth, int(std::lround(maxWidth / aspect)));
    return QSize(int(std::lround(aspect * maxHeight)), maxHeight);
}

QRect windowFrame(QSize content, QSize padding, int titleBarHeight, QRect visibleArea, int originOffset) {
    const QSize size = contentSize(content, visibleArea.size());
    const int width = size.width() + padding.width();
    const int height = size.height() + titleBarHeight + padding.height();
    return QRect(visibleArea.x() + originOffset, visibleArea.y() + originOffset, width, height);
}

} // namespace OLAttachmentWindowSizing
