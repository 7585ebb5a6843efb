/*
 * Builds an OLButton with the secondary palette and adds nothing else.
 */
#include "controls/OLSecondaryColorButton.h"

OLSecondaryColorButton::OLSecondaryColorButton(QWidget* parent) : OLButton(OLButtonPalette::secondary(), parent) {}
