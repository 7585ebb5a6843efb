#include "controls/OLTitleBarAccessoryView.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

OLTitleBarAccessoryView::OLTitleBarAccessoryView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    updateAppearance();
}

OLTitleBarAccessoryView::Appearance OLTitleBarAccessoryView::closestAppearance(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? Appearance::Dark : Appearance::Light;
}

QPalette OLTitleBarAccessoryView::paletteForAppearance(Appearance appearance) {
    QPalette palette;
    const bool dark = appearance == Appearance::Dark;
    const QColor window = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xec, 0xec, 0xec);
    const QColor text = dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x1e, 0x1e, 0x1e);
    const QColor button = dark ? QColor(0x50, 0x50, 0x50) : QColor(0xfc, 0xfc, 0xfc);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, button);
    palette.setColor(QPalette::Text, text);
    return palette;
}

void OLTitleBarAccessoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        updateAppearance();
}

void OLTitleBarAccessoryView::updateAppearance() {
    if (m_updating)
        return;
    m_updating = true;
    // The look the banner would have is its window's (or the application's), not the one set here.
    const QWidget* host = parentWidget();
    m_appearance = closestAppearance(host ? host->palette() : QApplication::palette());
    setPalette(paletteForAppearance(m_appearance));
    m_updating = false;
}

void OLTitleBarAccessoryView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // A hairline along the foot separates the banner from the content under it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
