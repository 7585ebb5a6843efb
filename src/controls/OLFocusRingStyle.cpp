/*
 * Adds a focus ring on top of what the base style draws. Both draw overrides let QProxyStyle paint
 * first, then decide from the option's state, type and features whether the control gets a ring.
 * The widget pointer is only passed along, so drawing without a widget works the same way.
 */
#include "controls/OLFocusRingStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

OLFocusRingStyle::OLFocusRingStyle(QStyle* base) : QProxyStyle(base) {}

void OLFocusRingStyle::install() {
    // The check makes a second call do nothing, so rings aren't stacked by one such style wrapping
    // another. QApplication takes ownership of the new style.
    if (!qobject_cast<OLFocusRingStyle*>(QApplication::style()))
        QApplication::setStyle(new OLFocusRingStyle);
}

void OLFocusRingStyle::drawFocusRing(const QRect& rect, const QStyleOption* option, QPainter* painter) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(option->palette.color(QPalette::Highlight), 2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Half of the 2 wide pen falls outside the line, so an inset of 1.5 keeps the ring half a
    // pixel inside the rectangle.
    painter->drawRoundedRect(QRectF(rect).adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    painter->restore();
}

void OLFocusRingStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!(option->state & State_HasFocus))
        return;
    // The current tab of a focused tab bar.
    if (element == CE_TabBarTab) {
        drawFocusRing(option->rect, option, painter);
        return;
    }
    // A style can draw a push button by calling back for its bevel and label, which pass through
    // here too. Accepting only the whole button avoids drawing the ring again for its parts.
    if (element != CE_PushButton)
        return;
    // Flat buttons show nothing of their focus, and a default button looks focused already.
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        button && button->features & (QStyleOptionButton::Flat | QStyleOptionButton::DefaultButton |
                                      QStyleOptionButton::AutoDefaultButton))
        drawFocusRing(option->rect, option, painter);
}

void OLFocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (!(option->state & State_HasFocus))
        return;
    // A pop-up button looks the same focused or not; an editable one shows its text cursor.
    const auto* combo = control == CC_ComboBox ? qstyleoption_cast<const QStyleOptionComboBox*>(option) : nullptr;
    // For anything but a combo box the pointer is null and this is false, which leaves the tool
    // button test to decide.
    const bool popUpButton = combo && !combo->editable;
    if (popUpButton || (control == CC_ToolButton && (option->state & State_AutoRaise)))
        drawFocusRing(option->rect, option, painter);
}
