/*
 * Handles the window's two shortcuts and passes other keys to QWidget. Shift+Escape is passed on
 * too, because Escape counts only without modifiers.
 */
#include "sync/account/KFAccountWindow.h"

#include <QKeyEvent>

KFAccountWindow::KFAccountWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}

void KFAccountWindow::keyPressEvent(QKeyEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_W) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}
