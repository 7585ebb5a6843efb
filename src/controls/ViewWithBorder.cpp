#include "ViewWithBorder.h"

#include <QPainter>

#include <algorithm>

ViewWithBorder::ViewWithBorder(QWidget* parent)
    : QWidget(parent), m_borderColor(palette().color(QPalette::WindowText)) {}

void ViewWithBorder::setBorderWidth(double width) {
    m_borderWidth = width;
    update();
}

void ViewWithBorder::setCornerRadius(double radius) {
    m_cornerRadius = radius;
    update();
}

void ViewWithBorder::setBorderColor(const QColor& color) {
    m_borderColor = color;
    update();
}

void ViewWithBorder::paintEvent(QPaintEvent*) {
    if (m_borderWidth <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    // The border lies inside the bounds, as a layer border does.
    const double half = m_borderWidth / 2.0;
    const QRectF inner = QRectF(rect()).adjusted(half, half, -half, -half);
    const double radius = std::max(0.0, m_cornerRadius - half);
    painter.drawRoundedRect(inner, radius, radius);
}
