#pragma once

#include <QColor>
#include <QRectF>

// Where a back button draws its chevron and in which colour. pt is the point size of the
// button's font.
namespace OLBackButtonGeometry {
// The bounds inset vertically so that a band of the font's height stays in the middle.
QRectF innerRect(const QRectF& bounds, double pt);
// The chevron's box: a quarter point size in from the left, half a point size wide.
QRectF chevronRect(const QRectF& bounds, double pt);
QColor strokeColor(const QColor& chevronColor, const QColor& clickTxtColor, bool enabled, bool clickedDown);
} // namespace OLBackButtonGeometry
