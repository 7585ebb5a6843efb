/*
 * Paints a flat, rounded push button from the two colours that its appearance object currently
 * shows. A left press switches that object to the click colours, while the release or a change of
 * the enabled state brings the resting ones back. The palette setters share one route that copies
 * the palette, replaces one member and stores the copy. Mouse events still go on to QPushButton,
 * which keeps the clicking itself.
 */
#include "controls/OLButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionFocusRect>

#include <cmath>

OLButton::OLButton(QWidget* parent) : OLButton(OLButtonPalette::primary(), parent) {}

OLButton::OLButton(const QString& title, QWidget* parent) : OLButton(OLButtonPalette::primary(), parent) {
    setTitle(title);
}

OLButton::OLButton(const OLButtonPalette& palette, QWidget* parent) : QPushButton(parent), m_appearance(palette) {
    setFlat(true);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

// The member pointer picks the colour to replace, so one body serves the four setters.
// setPalette() puts the default colours on show, and showRestingColors() must follow it to bring
// back the faded background of a disabled button.
void OLButton::setPaletteColor(QColor OLButtonPalette::*slot, const QColor& color) {
    OLButtonPalette palette = m_appearance.palette();
    palette.*slot = color;
    m_appearance.setPalette(palette);
    showRestingColors();
}

void OLButton::setBgColor(const QColor& color) {
    setPaletteColor(&OLButtonPalette::bgColor, color);
}

void OLButton::setTxtColor(const QColor& color) {
    setPaletteColor(&OLButtonPalette::txtColor, color);
}

void OLButton::setClickBgColor(const QColor& color) {
    setPaletteColor(&OLButtonPalette::clickBgColor, color);
}

void OLButton::setClickTxtColor(const QColor& color) {
    setPaletteColor(&OLButtonPalette::clickTxtColor, color);
}

void OLButton::setCustomFontSize(double size) {
    m_customFontSize = size;
    updateGeometry();
    update();
}

void OLButton::setCustomCornerRadius(double radius) {
    m_customCornerRadius = radius;
    update();
}

void OLButton::setHorizontalTitlePadding(double padding) {
    m_horizontalTitlePadding = padding;
    updateGeometry();
}

QFont OLButton::titleFont() const {
    QFont titled = font();
    // Zero or a negative size keeps the point size of the widget's own font.
    if (m_customFontSize > 0)
        titled.setPointSizeF(m_customFontSize);
    return titled;
}

QSize OLButton::sizeHint() const {
    QFont system = QApplication::font();
    if (m_customFontSize > 0)
        system.setPointSizeF(m_customFontSize);
    const QFontMetricsF metrics(system);
    // Padding counts on both sides: a title 80.2 wide with padding 10 gives 100.2, which is
    // rounded up to 101 below.
    const double width = metrics.horizontalAdvance(text()) + 2.0 * m_horizontalTitlePadding;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height())));
}

QSize OLButton::minimumSizeHint() const {
    return sizeHint();
}

void OLButton::showRestingColors() {
    if (isEnabled())
        m_appearance.showDefaultColors();
    else
        m_appearance.showDisabledColors();
    update();
}

void OLButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_customCornerRadius, m_customCornerRadius);
    // The clip stays in force until painting ends, so the title and the focus frame are cut at the
    // rounded corners too.
    painter.setClipPath(shape);
    painter.fillRect(rect(), m_appearance.backgroundColor());

    painter.setFont(titleFont());
    painter.setPen(m_appearance.textColor());
    painter.drawText(rect(), Qt::AlignCenter, text());

    if (hasFocus()) {
        // The focus ring follows the button's own rectangle.
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void OLButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // Qt also sends this event when a parent's change enables or disables the button, so the
    // colours follow without a call from outside.
    if (event->type() == QEvent::EnabledChange)
        showRestingColors();
}

void OLButton::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // The flag and colours change before the base call because that call emits pressed(), whose
    // slots can then see isClickedDown() as true.
    m_clickedDown = true;
    m_appearance.showClickColors();
    update();
    QPushButton::mousePressEvent(event);
}

void OLButton::mouseReleaseEvent(QMouseEvent* event) {
    const QPointer<OLButton> alive(this); // the action may delete the button
    // The base call emits clicked(), so the action runs while m_clickedDown is still true.
    QPushButton::mouseReleaseEvent(event);
    // The pointer is tested first because m_clickedDown can be read only while the button exists.
    if (alive && event->button() == Qt::LeftButton && m_clickedDown) {
        m_clickedDown = false;
        // A button disabled by its own action comes back faded, not in the rest colours.
        showRestingColors();
    }
}
