/*
 * Supplies the controls' colours as fixed values, apart from one blue that is chosen by the
 * application palette. Each call builds its colour anew, so nothing is cached here.
 */
#include "controls/KeyloftColors.h"

#include <QGuiApplication>
#include <QPalette>

namespace KeyloftColors {

QColor keyloftBlueColor() {
    return QColor(0x1a, 0x6f, 0xd6);
}

// Window lightness below 0.5 counts as dark: white, at 1.0, gives the standard blue. A caller that
// stores the result must ask again after a palette change.
QColor keyloftBlueAdaptiveColor() {
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(0x3d, 0x8c, 0xeb) : keyloftBlueColor();
}

QColor darkGreyLabelColor() {
    return QColor(0x55, 0x58, 0x5e);
}

QColor redAlertColor() {
    return QColor(0xd6, 0x2e, 0x2e);
}

QColor checkMarkFillColor() {
    return QColor(0xe6, 0xf0, 0xfc);
}

// Follows the fixed blue, not the adaptive one.
QColor keyloftBigButtonColor() {
    return keyloftBlueColor();
}

QColor keyloftBigButtonTextColor() {
    return QColor(Qt::white);
}

QColor keyloftBigButtonClickColor() {
    return QColor(0x12, 0x52, 0xa3);
}

QColor keyloftBigButtonClickTextColor() {
    return QColor(0xd8, 0xe6, 0xf7);
}

QColor secondaryBigButtonColor() {
    return QColor(0xe4, 0xe7, 0xec);
}

QColor secondaryBigButtonTextColor() {
    return QColor(0x23, 0x26, 0x2b);
}

QColor secondaryBigButtonClickColor() {
    return QColor(0xc9, 0xcd, 0xd4);
}

QColor secondaryBigButtonClickTextColor() {
    return QColor(0x10, 0x12, 0x15);
}

} // namespace KeyloftColors
