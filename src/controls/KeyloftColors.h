#pragma once

#include <QColor>

// The product's colours, shared by the custom controls. The adaptive blue follows the
// application palette: lighter on a dark window background.
namespace KeyloftColors {
QColor keyloftBlueColor();
QColor keyloftBlueAdaptiveColor();
QColor darkGreyLabelColor();
QColor redAlertColor();
QColor checkMarkFillColor();
QColor keyloftBigButtonColor();
QColor keyloftBigButtonTextColor();
QColor keyloftBigButtonClickColor();
QColor keyloftBigButtonClickTextColor();
QColor secondaryBigButtonColor();
QColor secondaryBigButtonTextColor();
QColor secondaryBigButtonClickColor();
QColor secondaryBigButtonClickTextColor();
} // namespace KeyloftColors
