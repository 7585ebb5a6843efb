#include "OLTableView.h"

#include "OLTableCommandValidator.h"
#include "OLTableViewResponder.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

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
        if (action == OLTableAction::Paste && state.implementsPaste && !state.responderAnswer)
            state.pasteAllowed = m_responder->tableViewValidatePasteAction(this);
    }
    state.selectedRowCount = selectionModel() ? int(selectionModel()->selectedRows().size()) : 0;
    state.hasClickedRow = m_clickedRow >= 0;
    return validateTableCommand(action, state);
}

bool OLTableView::isGroupRow(int row) const {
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
    event->accept();
}

void OLTableView::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos().y());
    QMenu* shown = menuForRow(row);
    if (!shown) {
        event->accept();
        return;
    }
    m_clickedRow = row;
    shown->exec(event->globalPos());
    m_clickedRow = -1;
}
