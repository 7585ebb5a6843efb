/*
 * Plays a check mark by running one animation per layer in sequence and repainting whenever a
 * layer reports a change. Each run builds new layers from the widget's current size, so a later
 * resize takes effect only at the next animate call.
 */
#include "controls/OLAnimatedCheckMarkView.h"

#include "controls/KeyloftColors.h"
#include "controls/OLCheckMarkLayer.h"

#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

OLAnimatedCheckMarkView::OLAnimatedCheckMarkView(QWidget* parent) : QWidget(parent) {}

double OLAnimatedCheckMarkView::animate() {
    // The group goes before the layers, so no animation of the earlier run is still playing when
    // its layer is deleted.
    delete m_group; // stops the earlier drawing
    m_group = nullptr;
    qDeleteAll(m_checkMarkLayers);
    m_checkMarkLayers.clear();

    m_checkMarkLayers = OLCheckMarkLayer::layersForCheckMark(QRectF(rect()), KeyloftColors::checkMarkFillColor(),
                                                             KeyloftColors::keyloftBlueColor(), this);
    m_group = new QSequentialAnimationGroup(this);
    double total = 0.0;
    for (OLCheckMarkLayer* layer : std::as_const(m_checkMarkLayers)) {
        connect(layer, &OLCheckMarkLayer::changed, this, qOverload<>(&QWidget::update));
        // The parts run one after another, so times add up: 0.5 and 0.25 seconds give 0.75.
        total += layer->durationSeconds();
        m_group->addAnimation(layer->drawLineAnimation());
    }
    m_group->start();
    update();
    return total;
}

void OLAnimatedCheckMarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (const OLCheckMarkLayer* layer : std::as_const(m_checkMarkLayers))
        layer->paint(painter);
}
