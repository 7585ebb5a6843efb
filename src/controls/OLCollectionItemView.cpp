/*
 * Paints the selection backdrop; setSelected() only stores the flag, without requesting a repaint.
 */
#include "controls/OLCollectionItemView.h"

#include <QPainter>

void OLCollectionItemView::paintEvent(QPaintEvent*) {
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Highlight));
}
