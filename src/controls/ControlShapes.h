#pragma once

#include <QIcon>
#include <QList>
#include <QPainterPath>

// Outline shapes the custom controls draw.
namespace ControlShapes {
// A chevron pointing left that fills the rectangle.
QPainterPath leftChevron(const QRectF& rect);
// A check mark inside a circle fitted into the rectangle: the circle first, then the tick.
QList<QPainterPath> checkMarkStrokes(const QRectF& rect);
// The show/hide-password button's eye, for a square button of the given side.
QIcon eyeIcon(int side);
} // namespace ControlShapes
