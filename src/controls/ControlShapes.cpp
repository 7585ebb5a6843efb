/*
 * Builds vector outlines as painter paths, and one rendered icon. The path functions only compute
 * geometry from the rectangle they are given, so pen and colour stay with the caller. The icon
 * function paints at once, in the palette colour of that moment.
 */
#include "controls/ControlShapes.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

namespace ControlShapes {

QPainterPath leftChevron(const QRectF& rect) {
    QPainterPath path;
    path.moveTo(rect.right(), rect.top());
    path.lineTo(rect.left(), rect.center().y());
    path.lineTo(rect.right(), rect.bottom());
    return path;
}

QList<QPainterPath> checkMarkStrokes(const QRectF& rect) {
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QRectF circleBox = square.adjusted(side * 0.05, side * 0.05, -side * 0.05, -side * 0.05);

    QPainterPath circle;
    // Starts at the top of the circle; without this move arcTo would first draw a line from the
    // path's origin.
    circle.arcMoveTo(circleBox, 90);
    circle.arcTo(circleBox, 90, 360);

    QPainterPath tick;
    tick.moveTo(square.left() + side * 0.28, square.top() + side * 0.52);
    tick.lineTo(square.left() + side * 0.44, square.top() + side * 0.68);
    tick.lineTo(square.left() + side * 0.74, square.top() + side * 0.36);
    return {circle, tick};
}

QIcon eyeIcon(int side) {
    // A zero or negative side still gives a pixmap that can be painted on.
    const int edge = std::max(8, side);
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QPalette().color(QPalette::ButtonText));
    pen.setWidthF(edge / 14.0);
    painter.setPen(pen);
    const QRectF eye(edge * 0.2, edge * 0.32, edge * 0.6, edge * 0.36);
    QPainterPath outline;
    outline.moveTo(eye.left(), eye.center().y());
    // A quadratic curve rises halfway to its control point: for edge 100 the centre is at 50 and
    // the control at 14, so the lid peaks at 32, the top of the eye box.
    outline.quadTo(eye.center().x(), eye.top() - eye.height() * 0.5, eye.right(), eye.center().y());
    outline.quadTo(eye.center().x(), eye.bottom() + eye.height() * 0.5, eye.left(), eye.center().y());
    painter.drawPath(outline);
    const double pupil = eye.height() * 0.45;
    painter.drawEllipse(eye.center(), pupil, pupil);
    painter.end();
    return QIcon(pixmap);
}

} // namespace ControlShapes
