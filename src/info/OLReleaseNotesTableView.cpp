/*
 * Closes the enclosing window on Ctrl+W or Escape before the table sees the key; other keys keep
 * QTableWidget's own handling.
 */
#include "info/OLReleaseNotesTableView.h"

#include <QKeyEvent>

OLReleaseNotesTableView::OLReleaseNotesTableView(QWidget* parent) : QTableWidget(parent) {}

void OLReleaseNotesTableView::keyPressEvent(QKeyEvent* event) {
    const bool closeKey =
        (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) || event->key() == Qt::Key_Escape;
    if (closeKey) {
        window()->close();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
