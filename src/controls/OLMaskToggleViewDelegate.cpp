/*
 * Supplies an empty default, so a delegate may leave Return unhandled.
 */
#include "controls/OLMaskToggleViewDelegate.h"

void OLMaskToggleViewDelegate::maskViewReturnKeyPressed(QObject*) {}
