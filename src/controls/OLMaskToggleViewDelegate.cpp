#include "OLMaskToggleViewDelegate.h"

void OLMaskToggleViewDelegate::maskViewReturnKeyPressed(QObject*) {}
