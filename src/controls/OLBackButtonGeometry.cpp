/*
 * Derives a back button's chevron box and stroke colour from its bounds, font size and state;
 * chevronRect() builds on innerRect().
 */
#include "controls/OLBackButtonGeometry.h"

#include <cmath>

namespace OLBackButtonGeometry {

QRectF innerRect(const QRectF& bounds, double pt) {
    // Rounds the inset down to whole pixels: height 30 with pt 13 gives floor(8.5) = 8, leaving a
    // band 14 high.
    const float dy = std::floor(float((bounds.height() - pt) * 0.5));
    return bounds.adjusted(0, dy, 0, -dy);
}

QRectF chevronRect(const QRectF& bounds, double pt) {
    const QRectF inner = innerRect(bounds, pt);
    const float x = std::floor(float(inner.x() + pt * 0.25));
    const float width = std::floor(float(pt * 0.5));
    return QRectF(x, inner.y(), width, inner.height());
}

QColor strokeColor(const QColor& chevronColor, const QColor& clickTxtColor, bool enabled, bool clickedDown) {
    if (!enabled) {
        QColor faded = chevronColor;
        faded.setAlphaF(0.5f);
        return faded;
    }
    return clickedDown ? clickTxtColor : chevronColor;
}

} // namespace OLBackButtonGeometry
