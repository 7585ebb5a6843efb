/*
 * Sets the arrow cursor at construction and on each mouse move, with tracking on so that moves
 * arrive without a pressed button.
 */
#include "controls/OLArrowCursorButton.h"

OLArrowCursorButton::OLArrowCursorButton(QWidget* parent) : QPushButton(parent) {
    updateTrackingAreas();
}

void OLArrowCursorButton::updateTrackingAreas() {
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
}

void OLArrowCursorButton::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Qt::ArrowCursor);
    QPushButton::mouseMoveEvent(event);
}
