// What the entry editor's field commands share with its attachments: the Add and Remove commands
// that follow the selected tab, the undo steps, the field a command acts on and the focus on a
// new field's value.

#include "editor/OLEntryViewController.h"

#include "attachments/OLAttachmentsTabView.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUndoStack>

namespace {
constexpr int AttachmentsTabIndex = 1;
} // namespace

// The Add and Remove commands follow the selected tab.

QString OLEntryViewController::addFieldOrAttachmentTitle() const {
    return selectedTabIndex() == AttachmentsTabIndex ? tr("Add Attachment") : tr("Add Field");
}

QString OLEntryViewController::removeFieldOrAttachmentsTitle() const {
    return selectedTabIndex() == AttachmentsTabIndex ? tr("Remove Attachment") : tr("Remove Field");
}

bool OLEntryViewController::canRemoveFieldOrAttachments() const {
    if (!m_editing)
        return false;
    if (selectedTabIndex() == AttachmentsTabIndex)
        return !attachmentsTab()->attachmentSet().isEmpty();
    return bool(m_selectedField);
}

// The Add menu and the labels.

// Adding.

void OLEntryViewController::addFieldOrAttachment() {
    if (selectedTabIndex() == 0)
        addField();
    else
        showOpenPanelForAttachmentSelection();
}

void OLEntryViewController::beginEditingValueLater(const DMFieldPtr& field, bool selectText) {
    // The row's cells are new and show once the table has laid them out.
    QMetaObject::invokeMethod(
        this,
        [this, field, selectText]() {
            if (m_editing)
                beginEditingValue(m_fieldsModel->rowOfField(field.data()), selectText);
        },
        Qt::QueuedConnection);
}

void OLEntryViewController::beginEditingValue(int row, bool selectText) {
    OLFieldCellView* cell = cellAt(row, OLFieldsTableView::ValueColumn);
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

// The New Label panel.

// Removing.

DMFieldPtr OLEntryViewController::commandField(int clickedRow, int* index) const {
    DMFieldPtr field;
    if (clickedRow >= 0)
        field = m_fieldsModel->fieldAtRow(clickedRow);
    else
        field = m_selectedField;
    if (index)
        *index = field ? m_fieldsModel->rowOfField(field.data()) : -1;
    return field;
}

void OLEntryViewController::removeFieldOrAttachments() {
    if (selectedTabIndex() == 0)
        removeField();
    else
        removeAttachments();
}

// Labels.

// Moving.

// Generated values.
