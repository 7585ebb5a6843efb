/*
 * Sets the arrow cursor again on request, replacing any other cursor.
 */
#include "controls/OLHoverButton.h"

void OLHoverButton::updateCursor() {
    setCursor(Qt::ArrowCursor);
}
