/*
 * Sizes a stack of panes by the one that is showing and fills its background. The size queries go
 * to the current pane and fall back on QStackedWidget while the stack is empty.
 */
#include "AccountTabViewWithBackgroundColor.h"

#include <QLayout>
#include <QPainter>

AccountTabViewWithBackgroundColor::AccountTabViewWithBackgroundColor(QWidget* parent) : QStackedWidget(parent) {
    // The panes differ in height: the hidden ones must not hold the view open.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize AccountTabViewWithBackgroundColor::sizeHint() const {
    QWidget* pane = currentWidget();
    return pane ? pane->sizeHint() : QStackedWidget::sizeHint();
}

// Must follow the same pane as sizeHint(), or a taller hidden pane would still set the lower
// limit.
QSize AccountTabViewWithBackgroundColor::minimumSizeHint() const {
    QWidget* pane = currentWidget();
    return pane ? pane->minimumSizeHint() : QStackedWidget::minimumSizeHint();
}

bool AccountTabViewWithBackgroundColor::hasHeightForWidth() const {
    QWidget* pane = currentWidget();
    return pane ? pane->hasHeightForWidth() : QStackedWidget::hasHeightForWidth();
}

int AccountTabViewWithBackgroundColor::heightForWidth(int width) const {
    QWidget* pane = currentWidget();
    return pane ? pane->heightForWidth(width) : QStackedWidget::heightForWidth(width);
}

void AccountTabViewWithBackgroundColor::paintEvent(QPaintEvent* event) {
    QStackedWidget::paintEvent(event);
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Covers what the base class has painted; the panes are child widgets and are painted
    // afterwards, on top.
    painter.fillRect(rect(), palette().color(QPalette::Base));
}
