/*
 * Paints the base button first and strokes a chevron over it, sized from the font's point size.
 * The size hint uses the same measure to reserve room, so font, width and chevron change together.
 */
#include "controls/OLBackButton.h"

#include "controls/ControlShapes.h"
#include "controls/KeyloftColors.h"
#include "controls/OLBackButtonGeometry.h"

#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

OLBackButton::OLBackButton(QWidget* parent)
    : OLInvertedColorButton(parent), m_chevronColor(KeyloftColors::darkGreyLabelColor()) {}

void OLBackButton::setChevronColor(const QColor& color) {
    m_chevronColor = color;
    update();
}

double OLBackButton::chevronPointSize() const {
    const double pt = font().pointSizeF();
    // A font set in pixels reports a point size of -1; QFontInfo then gives the size of the font
    // really used.
    return pt > 0 ? pt : QFontInfo(font()).pointSizeF();
}

QSize OLBackButton::sizeHint() const {
    const QSize base = OLButton::sizeHint();
    // At 11.2 points the extra width is 22.4, rounded up to 23.
    return QSize(base.width() + int(std::ceil(2 * chevronPointSize())), base.height());
}

void OLBackButton::paintEvent(QPaintEvent* event) {
    OLButton::paintEvent(event);
    const double pt = chevronPointSize();
    const QRectF box = OLBackButtonGeometry::chevronRect(QRectF(rect()), pt);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(OLBackButtonGeometry::strokeColor(m_chevronColor, clickTxtColor(), isEnabled(), isClickedDown()));
    // A 13 point font gives a 1.3 wide line; below 10 points it stays at 1.
    pen.setWidthF(std::max(1.0, pt / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(ControlShapes::leftChevron(box));
}
