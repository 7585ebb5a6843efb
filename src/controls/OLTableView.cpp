/*
 * Turns key presses, context menus and drags on a table into calls on its responder; without one,
 * the edit commands do nothing and drags are refused. A command key is mapped to an action,
 * validated, then performed. While a context menu is open, m_clickedRow holds its row so that
 * validation can take it into account. Drag moves and the final drop go through the same
 * validateDrop() and dropTargetAt(), so the row and position offered are worked out the same way
 * as those dropped on.
 */
#include "controls/OLTableView.h"

#include "controls/OLTableCommandValidator.h"
#include "controls/OLTableViewResponder.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>

OLTableView::OLTableView(QWidget* parent) : QTableView(parent) {}

void OLTableView::copy(QObject* sender) {
    if (m_responder)
        m_responder->tableViewCopy(this, sender);
}

void OLTableView::cut(QObject* sender) {
    if (m_responder)
        m_responder->tableViewCut(this, sender);
}

void OLTableView::paste(QObject* sender) {
    if (m_responder)
        m_responder->tableViewPaste(this, sender);
}

void OLTableView::deleteRows(QObject* sender) {
    if (m_responder)
        m_responder->tableViewDelete(this, sender);
}

bool OLTableView::validateUserInterfaceItem(OLTableAction action) {
    OLTableCommandState state;
    state.hasResponder = m_responder != nullptr;
    if (m_responder) {
        const auto commands = m_responder->implementedCommands();
        state.responderAnswer = m_responder->tableViewValidateAction(this, action);
        state.implementsCut = commands.testFlag(OLTableViewResponder::CutCommand);
        state.implementsPaste = commands.testFlag(OLTableViewResponder::PasteCommand);
        state.implementsDelete = commands.testFlag(OLTableViewResponder::DeleteCommand);
        // The paste check is asked only when its answer can matter: for Paste, when the responder
        // implements it and gave no verdict of its own.
        if (action == OLTableAction::Paste && state.implementsPaste && !state.responderAnswer)
            state.pasteAllowed = m_responder->tableViewValidatePasteAction(this);
    }
    // selectedRows() lists only rows selected across all columns, so a few selected cells count as
    // 0.
    state.selectedRowCount = selectionModel() ? int(selectionModel()->selectedRows().size()) : 0;
    state.hasClickedRow = m_clickedRow >= 0;
    return validateTableCommand(action, state);
}

// Call it only with a model set. The row becomes current and replaces the old selection in one
// step.
void OLTableView::selectOnlyRow(int row) {
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool OLTableView::isGroupRow(int row) const {
    // Row -1, as rowAt() reports for the empty area, is not a group row, so menuForRow() still
    // gives the normal menu there.
    if (!model() || row < 0 || row >= model()->rowCount(rootIndex()))
        return false;
    return model()->index(row, 0, rootIndex()).data(IsGroupRowRole).toBool();
}

QMenu* OLTableView::menuForRow(int row) const {
    return isGroupRow(row) ? nullptr : m_menu;
}

void OLTableView::perform(OLTableAction action, QObject* sender) {
    switch (action) {
    case OLTableAction::Copy:
        copy(sender);
        break;
    case OLTableAction::Cut:
        cut(sender);
        break;
    case OLTableAction::Paste:
        paste(sender);
        break;
    case OLTableAction::Delete:
        deleteRows(sender);
        break;
    case OLTableAction::SelectAll:
        selectAll();
        break;
    case OLTableAction::Other:
        break;
    }
}

void OLTableView::keyPressEvent(QKeyEvent* event) {
    const OLTableAction action = tableActionForKeyEvent(event);
    if (action == OLTableAction::Other) {
        QTableView::keyPressEvent(event);
        return;
    }
    // A command key runs only when its command validates, as a menu shortcut would.
    if (validateUserInterfaceItem(action))
        perform(action, this);
    // Accepted even when validation refused the command, so the key neither falls back to
    // QTableView's own handling nor travels to the parent. Select-all, for example, does nothing
    // unless the responder's verdict allows it.
    event->accept();
}

void OLTableView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the menu key), the menu is for the current row and opens at it.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const int row = keyboard ? currentIndex().row() : rowAt(event->pos().y());
    QMenu* shown = menuForRow(row);
    if (!shown) {
        event->accept();
        return;
    }
    QPoint at = event->globalPos();
    // visualRect() is in viewport coordinates, so the viewport does the mapping, not the table
    // with its headers.
    if (keyboard && row >= 0)
        at = viewport()->mapToGlobal(visualRect(model()->index(row, 0)).center());
    // exec() blocks until the menu closes, so the clicked row is set for actions triggered from it
    // and cleared afterwards; later key commands then depend on the selection alone.
    m_clickedRow = row;
    shown->exec(at);
    m_clickedRow = -1;
}

std::pair<int, OLTableViewResponder::DropOperation> OLTableView::dropTargetAt(const QPoint& pos) const {
    using Op = OLTableViewResponder::DropOperation;
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int row = rowAt(pos.y());
    // Below the last row the drop goes to the end: with 5 rows the target is {5, Above}.
    if (row < 0)
        return {rows, Op::Above};
    // The edges of a row count as the gap between rows, as the standard views have it.
    const int top = rowViewportPosition(row);
    const int height = rowHeight(row);
    // A row 22 high gets a margin of 4: offsets 0 to 3 mean above this row, 19 to 21 above the
    // next, and the rest on the row. The bounds act on extremes: height 5 gives 2, height 100
    // gives 12.
    const int margin = qBound(2, int(height / 5.5), 12);
    if (pos.y() - top < margin)
        return {row, Op::Above};
    if (top + height - pos.y() < margin)
        return {row + 1, Op::Above};
    return {row, Op::On};
}

void OLTableView::startDrag(Qt::DropActions supportedActions) {
    if (!m_responder || !selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order, so the responder is given the rows from top to
    // bottom.
    std::sort(rows.begin(), rows.end());
    QMimeData* data = m_responder->tableViewWriteRows(this, rows);
    // A null result means the responder offers nothing to drag.
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    drag->exec(supportedActions, Qt::MoveAction);
}

Qt::DropAction OLTableView::validateDrop(const QDropEvent* event) const {
    if (!m_responder)
        return Qt::IgnoreAction;
    const auto [row, operation] = dropTargetAt(event->position().toPoint());
    return m_responder->tableViewValidateDrop(const_cast<OLTableView*>(this), event->source(), event->mimeData(), row,
                                              operation);
}

void OLTableView::dragEnterEvent(QDragEnterEvent* event) {
    // The verdict changes with the row under the pointer: dragMoveEvent decides.
    if (m_responder)
        event->accept();
    else
        event->ignore();
}

void OLTableView::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::DropAction action = validateDrop(event);
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The responder's action may differ from the proposed one, so it is set explicitly before a
    // plain accept().
    event->setDropAction(action);
    event->accept();
}

void OLTableView::dropEvent(QDropEvent* event) {
    const Qt::DropAction action = validateDrop(event);
    const auto [row, operation] = dropTargetAt(event->position().toPoint());
    // The order matters: without a responder validateDrop() returns IgnoreAction, so the pointer
    // is not used. A responder can still turn the drop down here after validating it.
    if (action == Qt::IgnoreAction ||
        !m_responder->tableViewAcceptDrop(this, event->source(), event->mimeData(), row, operation)) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}
