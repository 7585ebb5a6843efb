/*
 * Shows attachments as a grid and turns input into calls on two outside objects: copy, paste and
 * keys go to m_delegate, double clicks to m_attachmentDelegate. A context click stores its row in
 * m_clickedIndex before the owner is signalled, and the border methods act on that row. The border
 * itself is kept by m_itemDelegate, which paints the items.
 */
#include "attachments/OLAttachmentCollectionView.h"

#include "attachments/OLAttachmentDelegate.h"
#include "attachments/OLAttachmentItemDelegate.h"
#include "attachments/OLAttachmentListModel.h"
#include "attachments/OLAttachmentRules.h"
#include "attachments/OLAttachmentViewCommands.h"
#include "attachments/OLAttachmentViewDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

OLAttachmentCollectionView::OLAttachmentCollectionView(QWidget* parent)
    : QListView(parent), m_itemDelegate(new OLAttachmentItemDelegate(OLAttachmentItemDelegate::Kind::Grid, this)) {
    setObjectName(QStringLiteral("attachmentsCollectionView"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setGridSize({OLAttachmentRules::GridItemSize, OLAttachmentRules::GridItemSize});
    setViewportMargins(OLAttachmentRules::GridInset, OLAttachmentRules::GridInset, OLAttachmentRules::GridInset,
                       OLAttachmentRules::GridInset);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setDragEnabled(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // A view does not take ownership of a delegate set this way; the parent given in the
    // initialiser list is what frees it.
    setItemDelegate(m_itemDelegate);
    setModelColumn(OLAttachmentListModel::NameColumn);
}

int OLAttachmentCollectionView::itemIndexAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() && visualRect(index).contains(point) ? index.row() : NotFound;
}

void OLAttachmentCollectionView::toggleBorderForClickedItem(bool on) {
    if (isHidden() || m_clickedIndex == NotFound)
        return;
    // -1 stands for no bordered row, so passing false clears the border whichever row has it.
    m_itemDelegate->setBorderedRow(on ? m_clickedIndex : -1);
    viewport()->update();
}

bool OLAttachmentCollectionView::clickedItemHasBorder() const {
    // NotFound is ruled out first: it is -1, the same value toggleBorderForClickedItem(false)
    // gives the item delegate, so the comparison alone could report a border when nothing was
    // clicked.
    return m_clickedIndex != NotFound && m_itemDelegate->borderedRow() == m_clickedIndex;
}

void OLAttachmentCollectionView::copy() {
    if (m_delegate)
        m_delegate->copyAttachments();
}

void OLAttachmentCollectionView::paste() {
    if (m_delegate)
        m_delegate->attemptedToPasteOnAttachmentsTab();
}

bool OLAttachmentCollectionView::validateMenuItem(const QString& action) const {
    return OLAttachmentViewCommands::validateMenuItem(action, m_delegate);
}

void OLAttachmentCollectionView::keyPressEvent(QKeyEvent* event) {
    // Renaming starts from the keyboard as it does in the desktop's file views.
    if (event->key() == Qt::Key_F2 && state() != EditingState && currentIndex().isValid()) {
        // F2 gets here with a current item and no open editor; in other cases it goes to the
        // shared key handling below.
        edit(currentIndex(), EditKeyPressed, event);
        event->accept();
        return;
    }
    OLAttachmentViewCommands::handleKey(event, m_delegate);
}

void OLAttachmentCollectionView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || !m_attachmentDelegate) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    const auto attachment = index.data(OLAttachmentListModel::AttachmentRole).value<DMFileAttachmentPtr>();
    // An item without an attachment opens nothing, yet the event is still accepted and QListView
    // does not see it.
    if (attachment)
        m_attachmentDelegate->showAttachment(attachment);
    event->accept();
}

void OLAttachmentCollectionView::contextMenuEvent(QContextMenuEvent* event) {
    // Reset first so that a click between items reports NotFound rather than the row of an earlier
    // click; the signal is emitted either way.
    m_clickedIndex = NotFound;
    // Mouse context clicks reach a scroll area through its viewport, in its coordinates.
    const QPoint point = event->pos();
    const int count = model() ? model()->rowCount() : 0;
    // The rectangles are asked for in modelColumn() because visualRect() of any other column is
    // empty in a QListView.
    for (int i = 0; i < count; ++i)
        if (visualRect(model()->index(i, modelColumn())).contains(point)) {
            m_clickedIndex = i;
            break;
        }
    emit contextMenuRequested(event->globalPos());
    event->accept();
}
