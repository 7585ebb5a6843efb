/*
 * Remembers which field the editor's commands act on and steers Add, Remove and the keyboard focus
 * to the tab on show. The table's selection is turned into a shared field pointer, and commands
 * turn that back into a row when they run, so the row is looked up afresh and not remembered. The
 * selected tab is not stored here: it is read from the stacked widget, while selecting a tab keeps
 * both that widget and the tab bar in step.
 */
#include "editor/OLEntrySelection.h"

#include "attachments/OLAttachmentsTabView.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace {
constexpr int AttachmentsTabIndex = 1;
} // namespace

OLEntrySelection::OLEntrySelection(OLEntryViewController& view) : QObject(&view), m_view(view) {}

// The selected field.

void OLEntrySelection::tableViewSelectionDidChange() {
    // selectedField() still answers the former field during this call, as m_selectedField is
    // replaced only below.
    m_view.m_history->selectionDidChange();
    const QModelIndexList rows = m_view.m_fieldsView->selectionModel()->selectedRows();
    OLFieldsTableModel* model = m_view.m_fieldsModel;
    m_selectedField = rows.isEmpty() ? DMFieldPtr() : model->fieldAtRow(rows.first().row());
    m_view.m_removeFieldButton->setEnabled(bool(m_selectedField));
    // The former row is not remembered, so every row is set: the one holding the selected field to
    // emphasized, the others to normal.
    for (int row = 0; row < model->rowCount(); ++row) {
        const bool selected = model->fieldAtRow(row) == m_selectedField;
        for (int column : {OLFieldsTableView::LabelColumn, OLFieldsTableView::ValueColumn})
            if (OLFieldCellView* cell = m_view.cellAt(row, column))
                cell->setBackgroundStyle(selected ? OLFieldCellView::BackgroundStyle::Emphasized
                                                  : OLFieldCellView::BackgroundStyle::Normal);
    }
}

// A `clickedRow` of 3 means row 3 even while another row is selected. The row for `index` is found
// from the field, since the selection keeps no row number; without a field it is -1.
DMFieldPtr OLEntrySelection::commandField(int clickedRow, int* index) const {
    DMFieldPtr field;
    if (clickedRow >= 0)
        field = m_view.m_fieldsModel->fieldAtRow(clickedRow);
    else
        field = m_selectedField;
    if (index)
        *index = field ? m_view.m_fieldsModel->rowOfField(field.data()) : -1;
    return field;
}

// Focus and tabs.

void OLEntrySelection::makeDefaultFirstResponderBasedOnSelectedTab() {
    QWidget* target = m_view.m_tabView->currentIndex() == 0
                          ? static_cast<QWidget*>(m_view.m_fieldsView)
                          : static_cast<QWidget*>(m_view.attachmentsTab()->shownView());
    if (target && target->window() && target->window()->isVisible())
        target->setFocus();
}

void OLEntrySelection::selectTabViewItem(int index) {
    QStackedWidget* tabView = m_view.m_tabView;
    if (index < 0 || index >= tabView->count())
        return;
    // Changing the tab bar already switches the stack through the editor's currentChanged handler.
    // The second test covers a bar that stands at `index` while the stack does not.
    if (m_view.m_tabViewSegmentedControl->currentIndex() != index)
        m_view.m_tabViewSegmentedControl->setCurrentIndex(index);
    if (tabView->currentIndex() != index)
        tabView->setCurrentIndex(index);
}

int OLEntrySelection::selectedTabIndex() const {
    return m_view.m_tabView->currentIndex();
}

void OLEntrySelection::beginEditingValueLater(const DMFieldPtr& field, bool selectText) {
    // The row's cells are new and show once the table has laid them out.
    QMetaObject::invokeMethod(
        this,
        [this, field, selectText]() {
            // Editing may have ended while the call was queued. The row is looked up only now, so
            // rows inserted or moved in between do not send the focus to another field.
            if (m_view.m_editing)
                beginEditingValue(m_view.m_fieldsModel->rowOfField(field.data()), selectText);
        },
        Qt::QueuedConnection);
}

void OLEntrySelection::beginEditingValue(int row, bool selectText) {
    OLFieldCellView* cell = m_view.cellAt(row, OLFieldsTableView::ValueColumn);
    // A multi-line editor takes precedence; when it is hidden the attempt ends, without trying a
    // single-line one. A row without a cell gets no focus.
    if (QPlainTextEdit* view = cell ? cell->editableTextView() : nullptr) {
        if (!view->isVisible())
            return;
        view->setFocus();
        if (selectText)
            view->selectAll();
        else
            view->moveCursor(QTextCursor::End);
        return;
    }
    QLineEdit* text = cell ? cell->editableField() : nullptr;
    if (!text || !text->isVisible())
        return;
    text->setFocus();
    if (selectText)
        text->selectAll();
    else
        text->end(false);
}

// The Add and Remove commands follow the selected tab.

QString OLEntrySelection::addFieldOrAttachmentTitle() const {
    return selectedTabIndex() == AttachmentsTabIndex ? tr("Add Attachment") : tr("Add Field");
}

QString OLEntrySelection::removeFieldOrAttachmentsTitle() const {
    return selectedTabIndex() == AttachmentsTabIndex ? tr("Remove Attachment") : tr("Remove Field");
}

bool OLEntrySelection::canRemoveFieldOrAttachments() const {
    if (!m_view.m_editing)
        return false;
    // On this tab Remove depends on there being attachments, not on a selection among them.
    if (selectedTabIndex() == AttachmentsTabIndex)
        return !m_view.attachmentsTab()->attachmentSet().isEmpty();
    return bool(m_selectedField);
}

void OLEntrySelection::addFieldOrAttachment() {
    if (selectedTabIndex() == 0)
        m_view.addField();
    else
        m_view.showOpenPanelForAttachmentSelection();
}

void OLEntrySelection::removeFieldOrAttachments() {
    if (selectedTabIndex() == 0)
        m_view.removeField();
    else
        m_view.removeAttachments();
}
