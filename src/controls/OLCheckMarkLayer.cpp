/*
 * Draws a path bit by bit as an animation runs from 0 to 1. Each animation value is stored in
 * m_progress and announced by changed(), and paint() then draws that share of the path. The layer
 * doesn't start its animation or repaint a widget itself, so its user does both.
 */
#include "controls/OLCheckMarkLayer.h"

#include "controls/ControlShapes.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

OLCheckMarkLayer::OLCheckMarkLayer(const QPainterPath& path, const QColor& stroke, const QColor& fill,
                                   double durationSeconds, QObject* parent)
    : QObject(parent), m_path(path), m_stroke(stroke), m_fill(fill), m_animation(new QVariantAnimation(this)) {
    m_animation->setObjectName(QStringLiteral("drawLineAnimation"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // The animation counts in whole milliseconds, so 0.4 seconds becomes 400.
    m_animation->setDuration(int(std::lround(durationSeconds * 1000.0)));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        emit changed();
    });
}

QList<OLCheckMarkLayer*> OLCheckMarkLayer::layersForCheckMark(const QRectF& rect, const QColor& fill,
                                                              const QColor& stroke, QObject* parent) {
    // Both indexes must exist, so at least two paths are needed here. The second layer gets an
    // invalid colour, which paint() takes to mean no fill.
    const QList<QPainterPath> strokes = ControlShapes::checkMarkStrokes(rect);
    return {new OLCheckMarkLayer(strokes.at(0), stroke, fill, 0.4, parent),
            new OLCheckMarkLayer(strokes.at(1), stroke, QColor(), 0.3, parent)};
}

double OLCheckMarkLayer::durationSeconds() const {
    return m_animation->duration() / 1000.0;
}

void OLCheckMarkLayer::paint(QPainter& painter) const {
    if (m_progress <= 0.0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        // The fill fades in along with the line: a colour with alpha 0.8 has 0.4 at half progress.
        fill.setAlphaF(float(fill.alphaF() * m_progress));
        painter.fillPath(m_path, fill);
    }
    // The line grows with the path, 2 wide for a path 48 wide, and stays at 1.5 for paths narrower
    // than 36.
    const double width = std::max(1.5, m_path.boundingRect().width() / 24.0);
    QPen pen(m_stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Draw the first part of the path, up to the current progress.
    const int steps = 96;
    // Rounding up shows at least one segment as soon as progress passes zero; at 0.5 it gives 48
    // of the 96. Curves are drawn as these short straight pieces.
    const int shown = int(std::ceil(steps * m_progress));
    QPainterPath partial(m_path.pointAtPercent(0.0));
    for (int i = 1; i <= shown; ++i)
        partial.lineTo(m_path.pointAtPercent(std::min(1.0, double(i) / steps)));
    painter.drawPath(partial);
    painter.restore();
}
