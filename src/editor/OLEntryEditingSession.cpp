/*
 * Carries an edit of an entry from its start to its last save. Starting marks the entry and its
 * parts to keep the session open; stopping turns the entry's mark back and lets
 * setIsEditing(false) do the last save while the editor still counts as editing. A save calls the
 * entry only when changes were counted, and both answers whether it wrote and remembers writes
 * made during the edit. From these two the end of the edit decides whether the session still has
 * to be closed.
 */
#include "editor/OLEntryEditingSession.h"

#include "platform/datamodel/DMSession.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "editor/OLEditingViewControllerDelegate.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int StatisticsType = 3;
constexpr int UpdatedPasswordsStatisticsAction = 70;
constexpr int UpdatedPINsStatisticsAction = 71;
} // namespace

OLEntryEditingSession::OLEntryEditingSession(OLEntryViewController& view) : QObject(&view), m_view(view) {}

bool OLEntryEditingSession::isEditingField() const {
    return m_view.m_entry && m_view.m_editing && m_view.m_fieldsView->selectionModel()->hasSelection();
}

// The notes are flags, not counters: ten password changes in one edit still post one action when
// it ends.
void OLEntryEditingSession::fieldDidChange(const DMField& field) {
    if (field.isPassword())
        m_updatedPasswordsDuringEditing = true;
    if (field.isPIN())
        m_updatedPINSDuringEditing = true;
    countChange();
}

void OLEntryEditingSession::startEditing() {
    const DMEntryPtr& entry = m_view.m_entry;
    if (m_view.m_editing || !entry)
        return;
    // Set before editing is switched on, so a save set off by the switch already keeps the session
    // open.
    entry->setEndSessionWhenSaving(false);
    for (const DMFieldPtr& field : entry->fields())
        field->setEndSessionWhenSaving(false);
    for (const DMFileAttachmentPtr& attachment : entry->attachments())
        attachment->setEndSessionWhenSaving(false);
    setIsEditing(true);
    m_view.reloadFieldsKeepingSelection();
}

void OLEntryEditingSession::stopEditing() {
    if (!m_view.m_editing) {
        // With no edit to end the owner still gets this call, which it otherwise receives from
        // saveEntry, so stopping reports back in either state.
        if (OLEditingViewControllerDelegate* owner = m_view.editingDelegate())
            owner->editingViewControllerDidFinishSavingEntry(&m_view, m_view.m_entry);
        return;
    }
    // Typing still under way ends here, so its value and undo step are in before the save.
    if (QWidget* focused = m_view.focusWidget())
        focused->clearFocus();
    // Must come before setIsEditing(false), whose save is the one that ends the session.
    if (m_view.m_entry)
        m_view.m_entry->setEndSessionWhenSaving(true);
    m_view.clearUndoHistory();
    m_view.resizeFieldLabelColumnWidth();
    setIsEditing(false);
    m_view.reloadFieldsKeepingSelection();
}

void OLEntryEditingSession::setIsEditing(bool editing) {
    if (!editing) {
        m_view.makeDefaultFirstResponderBasedOnSelectedTab();
        // Saves made during the edit kept the session open; the end of the edit ends it
        // once, also when this save has nothing left to write.
        const bool wroteNow = saveEntry();
        // m_editing is still true during that save, so a write in it sets m_wroteDuringEditing
        // too; wroteNow tells the cases apart. An earlier write followed by a last save with
        // nothing to do gives true and false, and the session is ended here. If the last save
        // wrote, it ended the session itself.
        if (m_view.m_wroteDuringEditing && !wroteNow)
            if (DMSession* session = DMSession::current())
                session->endSession();
        m_view.m_wroteDuringEditing = false;
        m_view.m_fieldCommands->hideNewLabelPanel();
    }
    m_view.m_editing = editing;
    emit m_view.isEditingChanged(editing);
    m_view.m_fieldActions->showEntryIcon();
    if (editing)
        m_view.addMenuToAddControl();
    m_view.m_addFieldButton->setVisible(editing);
    m_view.m_removeFieldButton->setVisible(editing);
    QLineEdit* nameField = m_view.m_nameField;
    nameField->setReadOnly(!editing);
    nameField->setFrame(editing);
    // Qt does not apply style rules that depend on a property again when the property changes;
    // unpolishing and polishing makes it do so for the new read-only state.
    nameField->style()->unpolish(nameField);
    nameField->style()->polish(nameField);
    for (int row = 0; row < m_view.m_fieldsModel->rowCount(); ++row)
        for (int column : {OLFieldsTableView::LabelColumn, OLFieldsTableView::ValueColumn})
            if (OLFieldCellView* cell = m_view.cellAt(row, column)) {
                cell->setIsEditing(editing);
                m_view.m_fieldActions->watchCell(cell);
            }
    if (editing) {
        // A selected row keeps the user's place. Without one, typing starts in the name, and Tab
        // leads on to the fields.
        if (m_view.m_fieldsView->selectionModel()->hasSelection()) {
            m_view.makeDefaultFirstResponderBasedOnSelectedTab();
        } else {
            nameField->setFocus();
            QWidget::setTabOrder(nameField, m_view.m_fieldsView);
        }
    }
    m_view.m_attachments->attachmentsEditingDidChange();
    if (!editing) {
        // Only that a password or a PIN was changed is counted, never which one or to what.
        if (m_updatedPasswordsDuringEditing)
            MVStatisticsMessenger::sharedMessenger().postAction(UpdatedPasswordsStatisticsAction, StatisticsType);
        if (m_updatedPINSDuringEditing)
            MVStatisticsMessenger::sharedMessenger().postAction(UpdatedPINsStatisticsAction, StatisticsType);
    }
    // Cleared at the start as well as at the end, so each edit reports only its own changes.
    m_updatedPasswordsDuringEditing = false;
    m_updatedPINSDuringEditing = false;
}

// False covers three cases: nothing was counted, the entry was not dirty, or the save failed. In
// each of them the owner is still told that saving finished and the reload is still queued.
bool OLEntryEditingSession::saveEntry() {
    const DMEntryPtr& entry = m_view.m_entry;
    bool wrote = false;
    if (m_numberOfChangesMade != 0 && entry) {
        try {
            // Read before the save, since the question is what the save had to write. With two
            // changes counted on an entry that is not dirty, the count goes back to 0 and the
            // answer is false.
            const bool dirty = entry->isDirty();
            entry->save();
            wrote = dirty;
            if (wrote && m_view.m_editing)
                m_view.m_wroteDuringEditing = true;
            // Reset before the owner is told, so an owner that asks for the count sees 0.
            m_numberOfChangesMade = 0;
            if (OLEditingViewControllerDelegate* owner = m_view.editingDelegate())
                owner->editingViewControllerDidUpdateEntry(&m_view, entry);
        } catch (const DataModelException& error) {
            // The changes stay counted, so the next save tries again.
            qCWarning(lcEditor) << "Saving the entry failed:" << error.what();
        }
    }
    if (OLEditingViewControllerDelegate* owner = m_view.editingDelegate())
        owner->editingViewControllerDidFinishSavingEntry(&m_view, entry);
    // Queued, so the table is reloaded after the current event is done and not underneath a cell
    // whose own handler led to this save.
    QMetaObject::invokeMethod(&m_view, &OLEntryViewController::reloadFieldsKeepingSelection, Qt::QueuedConnection);
    return wrote;
}
