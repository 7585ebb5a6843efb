#include "preferences/OLPreferenceViewController.h"

#include <QShowEvent>

OLPreferenceViewController::OLPreferenceViewController(QWidget* parent) : QWidget(parent) {}

void OLPreferenceViewController::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system (a window restored); the pane's own
    // appearance is the non-spontaneous one.
    if (!event->spontaneous())
        viewWillAppear();
    QWidget::showEvent(event);
}

void OLPreferenceViewController::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        viewDidDisappear();
    QWidget::hideEvent(event);
}
