/*
 * Paints the set-up's background and accepts mouse presses, because Qt hands an ignored press on
 * to the parent widget.
 */
#include "document/OLSetupView.h"

#include "document/OLScreenParts.h"

#include <QMouseEvent>

OLSetupView::OLSetupView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setupView"));
}

void OLSetupView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    OLScreenParts::paintControlBackground(this);
}

void OLSetupView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
