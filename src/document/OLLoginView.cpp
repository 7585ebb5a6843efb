#include "OLLoginView.h"

#include "OLScreenParts.h"

#include <QKeyEvent>

OLLoginView::OLLoginView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("loginView"));
}

void OLLoginView::flagsChanged(Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    m_cmdAndOptionPressed = (modifiers & both) == both;
}

void OLLoginView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    OLScreenParts::paintControlBackground(this);
}

void OLLoginView::keyPressEvent(QKeyEvent* event) {
    flagsChanged(event->modifiers());
    QWidget::keyPressEvent(event);
}

void OLLoginView::keyReleaseEvent(QKeyEvent* event) {
    flagsChanged(event->modifiers());
    QWidget::keyReleaseEvent(event);
}
