#include "ViewWithBackgroundColor.h"

#include <QPainter>
#include <QStyleOption>

ViewWithBackgroundColor::ViewWithBackgroundColor(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
}

void ViewWithBackgroundColor::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(rect(), Qt::transparent);
}
