/*
 * Builds an OLButton with the inverted palette and inherits everything else.
 */
#include "controls/OLInvertedColorButton.h"

OLInvertedColorButton::OLInvertedColorButton(QWidget* parent) : OLButton(OLButtonPalette::inverted(), parent) {}
