/*
 * Holds one viewer widget without margins and closes on Escape or Ctrl+W.
 */
#include "attachments/OLAttachmentWindow.h"

#include <QKeyEvent>
#include <QVBoxLayout>

OLAttachmentWindow::OLAttachmentWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void OLAttachmentWindow::setContentViewController(QWidget* viewer) {
    // The old viewer is deleted first, so `viewer` must be a different widget; null leaves the
    // window empty.
    delete m_content;
    m_content = viewer;
    if (viewer)
        layout()->addWidget(viewer);
}

void OLAttachmentWindow::keyPressEvent(QKeyEvent* event) {
    // The modifiers must equal Ctrl exactly: Ctrl+Shift+W does not close.
    const bool closeKey =
        event->key() == Qt::Key_Escape || (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier);
    if (closeKey) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
