// The field commands of the entry editor: adding, removing, relabelling, moving fields and
// replacing a value by a generated password, with their undo steps and the Add menu.

#include "editor/OLEntryViewController.h"

#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "attachments/OLAttachmentsTabView.h"
#include "editor/OLCreateNewLabelPanel.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldCommandRules.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLUndoBlockCommand.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>

namespace {
QList<DMTypePtr> typesByName() {
    QList<DMTypePtr> types = DMType::getTypes();
    std::stable_sort(types.begin(), types.end(), [](const DMTypePtr& a, const DMTypePtr& b) {
        return QString::localeAwareCompare(a->name().toCaseFolded(), b->name().toCaseFolded()) < 0;
    });
    return types;
}

QString labelName(const DMFieldPtr& field) {
    return field && field->type() ? field->type()->name() : QString();
}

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

void OLEntryViewController::pushCommand(const QString& name, std::function<void()> undo, std::function<void()> redo) {
    if (m_applyingUndo)
        return;
    const auto guarded = [this](std::function<void()> step) {
        return [this, step = std::move(step)]() {
            const bool was = m_applyingUndo;
            m_applyingUndo = true;
            step();
            m_applyingUndo = was;
        };
    };
    m_undoStack->push(new OLUndoBlockCommand(name, guarded(std::move(undo)), guarded(std::move(redo))));
}

// The Add menu and the labels.

void OLEntryViewController::reloadTypes() {
    try {
        m_types = m_typesSource ? m_typesSource() : typesByName();
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Reading the labels failed:" << error.what();
    }
}

void OLEntryViewController::addMenuToAddControl() {
    reloadTypes();
    QMenu* menu = m_addFieldButton->menu();
    menu->clear();
    menu->addAction(tr("New Label…"), this, &OLEntryViewController::addNewLabel);
    menu->addSeparator();
    menu->addAction(tr("Random Password"), this, &OLEntryViewController::addRandomField);
    menu->addSeparator();
    for (int position = 0; position < m_types.size(); ++position) {
        QAction* item = menu->addAction(OLFieldCommandRules::addMenuTitle(m_types.at(position)->name()), this,
                                        [this, position]() { addFieldOfType(position); });
        item->setData(position);
    }
    m_addFieldType = m_types.isEmpty() ? DMTypePtr() : m_types.first();
}

DMTypePtr OLEntryViewController::passwordType() {
    const QString name = tr("Password");
    if (DMTypePtr found = DMType::typeIfExistsWithName(name, DMModePasswordMode, true))
        return found;
    const DMTypePtr made = DMType::createTypeNamed(name, DMModePasswordMode, true);
    const DMTypePtr next = m_addFieldType;
    addMenuToAddControl();
    m_addFieldType = next;
    return made;
}

// Adding.

void OLEntryViewController::addFieldOrAttachment() {
    if (selectedTabIndex() == 0)
        addField();
    else
        showOpenPanelForAttachmentSelection();
}

void OLEntryViewController::addField() {
    if (!m_entry)
        return;
    if (m_editing)
        m_fieldsView->setFocus();
    else
        beginEditingThroughOwner(); // so that the saves of this edit keep the session open, like Edit's
    if (!m_editing)
        return;
    DMFieldPtr field;
    try {
        if (m_addFieldType && m_addFieldType->exists())
            field = DMFieldPtr::create(m_addFieldType);
        else if (m_addFieldType)
            field = DMFieldPtr::create(DMType::typeWithName(m_addFieldType->name(), m_addFieldType->isMasked()));
        else
            field = DMFieldPtr::create(passwordType());
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Finding the label of a new field failed:" << error.what();
        return;
    }
    insertField(field, false);
    beginEditingValueLater(field, false);
}

void OLEntryViewController::addFieldOfType(int position) {
    if (position < 0 || position >= m_types.size())
        return;
    const DMTypePtr type = m_types.at(position);
    m_addFieldType = type;
    addField();
    UserDefaults::standard().setString(OLEntryEditorPreviousDMType, type->key());
}

void OLEntryViewController::addRandomField() {
    // Generated values go only into an entry being edited, whose end saves them.
    if (!m_entry || !m_editing || !m_passwordSuggestion) {
        QApplication::beep();
        return;
    }
    m_fieldsView->setFocus();
    DMFieldPtr field;
    try {
        const bool previous = UserDefaults::standard().boolForKey(AddRandomFieldUsesPreviousLabel);
        field = DMFieldPtr::create(previous && m_addFieldType ? m_addFieldType : passwordType());
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Finding the label of a new field failed:" << error.what();
        return;
    }
    field->setEntry_id(m_entry->key());
    field->setValue(m_passwordSuggestion());
    insertField(field, false);
    beginEditingValueLater(field, true);
}

void OLEntryViewController::insertField(const DMFieldPtr& field, bool restoring) {
    if (!field || !m_entry)
        return;
    countChange();
    const int count = int(m_entry->fields().size());
    if (restoring)
        m_entry->restoreFieldObject(field, field->idx() < count ? field->idx() : count);
    else
        m_entry->addFieldObject(field);
    field->setEntry_id(m_entry->key());
    if (field->isMasked())
        field->setDisplayedMasked(!m_showProtectedFields);
    field->setEndSessionWhenSaving(false);
    try {
        field->save();
        m_wroteDuringEditing = m_wroteDuringEditing || m_editing;
    } catch (const DataModelException& error) {
        // The entry's own save writes it later.
        qCWarning(lcEditor) << "Saving the new field failed:" << error.what();
    }
    pushCommand(
        tr("Add Field"), [this, field]() { takeOutField(field); }, [this, field]() { insertField(field, true); });
    reloadFieldsSelecting(m_fieldsModel->rowOfField(field.data()));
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

OLCreateNewLabelPanel* OLEntryViewController::createNewLabelPanel() {
    if (!m_createNewLabelPanel) {
        m_createNewLabelPanel = new OLCreateNewLabelPanel(this);
        try {
            m_createNewLabelPanel->setModes(DMMode::getModes());
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Reading the label modes failed:" << error.what();
        }
        connect(m_createNewLabelPanel, &OLCreateNewLabelPanel::doneClicked, this,
                &OLEntryViewController::createNewLabel);
    }
    return m_createNewLabelPanel;
}

void OLEntryViewController::addNewLabel() {
    m_fieldsView->setFocus();
    saveEntry();
    createNewLabelPanel()->present();
}

void OLEntryViewController::createNewLabel() {
    OLCreateNewLabelPanel* panel = createNewLabelPanel();
    panel->hideError();
    const QString name = OLFieldCommandRules::trimmedLabelName(panel->createLabelNameField()->text());
    if (const std::optional<QString> error = OLFieldCommandRules::newLabelError(name, panel->chosenModePosition())) {
        panel->showError(*error);
        return;
    }
    try {
        m_addFieldType =
            DMType::createTypeNamed(name, panel->chosenMode()->value(), panel->createLabelMaskingButton()->isChecked());
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Making the label failed:" << error.what();
        return;
    }
    panel->hide();
    addField();
    addMenuToAddControl();
}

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

void OLEntryViewController::removeField(int clickedRow) {
    m_fieldsView->setFocus();
    if (!m_editing)
        return;
    takeOutField(commandField(clickedRow, nullptr));
}

void OLEntryViewController::takeOutField(const DMFieldPtr& field) {
    if (!field || !m_entry)
        return;
    const int index = m_fieldsModel->rowOfField(field.data());
    if (index < 0)
        return;
    countChange();
    m_entry->removeFieldObjectAtIndex(index);
    field->setIdx(index); // where an undo puts it back
    pushCommand(
        tr("Remove Field"), [this, field]() { insertField(field, true); }, [this, field]() { takeOutField(field); });
    reloadFieldsSelecting(index);
}

// Labels.

void OLEntryViewController::labelChosen(OLFieldLabelCellView* cell, const QString& key, const QString& name) {
    const DMFieldPtr field = cell->objectValue();
    if (!field || !m_editing)
        return;
    DMTypePtr type;
    for (const DMTypePtr& label : std::as_const(m_types))
        if (key.isEmpty() ? label->name() == name : label->key() == key) {
            type = label;
            break;
        }
    try {
        if (!type && !key.isEmpty())
            type = DMType::typeWithKey(key);
        if (!type) {
            // A new name keeps the field's mode and masking, so a secret stays masked.
            const DMTypePtr old = field->type();
            type = DMType::findOrCreateTypeWithName(name, old ? old->mode() : int(DMModePlainText),
                                                    old && old->isMasked());
            const DMTypePtr next = m_addFieldType;
            addMenuToAddControl();
            m_addFieldType = next;
        }
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Finding the label failed:" << error.what();
        return;
    }
    setTypeOfField(type, field);
}

void OLEntryViewController::setTypeOfField(const DMTypePtr& type, const DMFieldPtr& field) {
    if (!type || !field)
        return;
    const DMTypePtr old = field->type();
    if (old && old->key() == type->key())
        return;
    field->setType(type);
    // The label alone changed nothing the entry counts; without this the end of editing
    // would not store it.
    countChange();
    pushCommand(
        tr("Change Label"), [this, old, field]() { setTypeOfField(old, field); },
        [this, type, field]() { setTypeOfField(type, field); });
    // The cell that chose the label may be the one replaced: rebuild after it has returned.
    QMetaObject::invokeMethod(this, &OLEntryViewController::reloadFieldsKeepingSelection, Qt::QueuedConnection);
}

// Moving.

void OLEntryViewController::dragFieldAt(int from, int to) {
    if (!m_entry)
        return;
    m_fieldsView->setFocus();
    const int count = int(m_entry->fields().size());
    if (from < 0 || from >= count)
        return;
    if (to > count) {
        qCInfo(lcEditor, "Adjusting proposedRow from %d to %d", to, count);
        to = count;
    }
    to = qMax(0, to);
    const int moved = OLFieldCommandRules::movedIndex(from, to);
    if (moved == from)
        return; // dropped where it was
    const DMFieldPtr field = m_entry->fields().at(from);
    m_entry->moveField(from, moved);
    countChange();
    saveEntry();
    reloadFieldsSelecting(moved);
    const int back = OLFieldCommandRules::restoringDropRow(from, moved);
    pushCommand(
        tr("Move %1").arg(OLFieldCommandRules::undoNameSubject(labelName(field))),
        [this, moved, back]() { dragFieldAt(moved, back); }, [this, from, to]() { dragFieldAt(from, to); });
}

// Generated values.

void OLEntryViewController::insertRandomValue(int clickedRow) {
    int index = -1;
    const DMFieldPtr field = commandField(clickedRow, &index);
    if (!field || index < 0 || !m_editing || !m_passwordSuggestion) {
        QApplication::beep();
        return;
    }
    replaceValueForField(field, index, m_passwordSuggestion());
}

void OLEntryViewController::acceptPasswordSuggestion(const QString& password) {
    int index = -1;
    const DMFieldPtr field = commandField(-1, &index);
    if (!m_entry || !m_editing || !field || index < 0)
        return;
    countChange();
    m_fieldsView->setFocus();
    replaceValueForField(field, index, password);
}

void OLEntryViewController::replaceValueForField(const DMFieldPtr& field, int index, const QString& text) {
    if (!field)
        return;
    const QString old = field->value();
    field->setValue(text);
    countChange();
    pushCommand(
        tr("Update %1").arg(OLFieldCommandRules::undoNameSubject(labelName(field))),
        [this, field, index, old]() { replaceValueForField(field, index, old); },
        [this, field, index, text]() { replaceValueForField(field, index, text); });
    m_fieldsView->viewport()->update();
}
