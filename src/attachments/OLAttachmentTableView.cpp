/*
 * Turns keys and clicks on the attachment list into calls on the view delegate or into signals.
 * Keys other than the rename key go through the handler in OLAttachmentViewCommands, while double
 * and context clicks record their row and then emit a signal. The delegate may be null, and copy
 * and paste then do nothing.
 */
#include "attachments/OLAttachmentTableView.h"

#include "attachments/OLAttachmentItemDelegate.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentViewCommands.h"
#include "attachments/OLAttachmentViewDelegate.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>

OLAttachmentTableView::OLAttachmentTableView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("attachmentsTableView"));
    setItemDelegate(new OLAttachmentItemDelegate(OLAttachmentItemDelegate::Kind::List, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // EditKeyPressed has to stay among the triggers: keyPressEvent passes it to edit(), which
    // refuses a trigger that is not enabled here.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setShowGrid(false);
    setWordWrap(false);
    setIconSize({20, 20});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setDragEnabled(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void OLAttachmentTableView::copy() {
    if (m_delegate)
        m_delegate->copyAttachments();
}

void OLAttachmentTableView::paste() {
    if (m_delegate)
        m_delegate->attemptedToPasteOnAttachmentsTab();
}

bool OLAttachmentTableView::validateMenuItem(const QString& action) const {
    return OLAttachmentViewCommands::validateMenuItem(action, m_delegate);
}

void OLAttachmentTableView::keyPressEvent(QKeyEvent* event) {
    // F2 edits the name whichever column is current. While an editor is open the key falls through
    // to handleKey, which consumes it.
    if (event->key() == Qt::Key_F2 && state() != EditingState && currentIndex().isValid()) {
        edit(currentIndex().siblingAtColumn(OLAttachmentListModel::NameColumn), EditKeyPressed, event);
        event->accept();
        return;
    }
    OLAttachmentViewCommands::handleKey(event, m_delegate);
}

void OLAttachmentTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The row is stored before the signal, so a slot that reads clickedRow() already sees this
    // click.
    m_clickedRow = index.row();
    emit doubleClickedRow(index.row());
    event->accept();
}

void OLAttachmentTableView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos()); // viewport coordinates
    // A click below the last row stores -1, which keeps the row of an earlier click from being
    // taken for this one.
    m_clickedRow = index.isValid() ? index.row() : -1;
    emit contextMenuRequested(event->globalPos());
    event->accept();
}
