#include "OLHoverButton.h"

void OLHoverButton::updateCursor() {
    setCursor(Qt::ArrowCursor);
}
