// The field commands of the entry editor: adding, removing, relabelling, moving fields and
// replacing a value by a generated password, with their undo steps and the Add menu.

#include "editor/OLEntryFieldCommands.h"

#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/UserDefaults.h"
#include "editor/OLCreateNewLabelPanel.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldCommandRules.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
QList<DMTypePtr> typesByName() {
    QList<DMTypePtr> types = DMType::getTypes();
    // Names are compared without regard to case, and the stable sort leaves equal ones in the
    // order getTypes() gave: "email" and "Email" do not swap places between rebuilds.
    std::stable_sort(types.begin(), types.end(), [](const DMTypePtr& a, const DMTypePtr& b) {
        return QString::localeAwareCompare(a->name().toCaseFolded(), b->name().toCaseFolded()) < 0;
    });
    return types;
}

QString labelName(const DMFieldPtr& field) {
    return field && field->type() ? field->type()->name() : QString();
}
} // namespace

OLEntryFieldCommands::OLEntryFieldCommands(OLEntryViewController& view) : QObject(&view), m_view(view) {}

// Clears the remembered label along with the list. Until the menu is rebuilt or a label is chosen,
// addField() falls back to the password label.
void OLEntryFieldCommands::forgetTypes() {
    m_types.clear();
    m_addFieldType.reset();
}

void OLEntryFieldCommands::hideNewLabelPanel() {
    if (m_createNewLabelPanel && m_createNewLabelPanel->isVisible())
        m_createNewLabelPanel->hide();
}

void OLEntryFieldCommands::reloadTypes() {
    try {
        // A source set in m_typesSource takes the place of the sorted list. If reading throws, the
        // assignment does not happen and m_types keeps its former labels.
        m_types = m_typesSource ? m_typesSource() : typesByName();
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Reading the labels failed:" << error.what();
    }
}

// Each label item holds only its position in m_types, so the list and the menu have to be renewed
// together; the list is read first for that reason.
void OLEntryFieldCommands::addMenuToAddControl() {
    reloadTypes();
    QMenu* menu = m_view.m_addFieldButton->menu();
    menu->clear();
    menu->addAction(tr("New Label…"), this, &OLEntryFieldCommands::addNewLabel);
    menu->addSeparator();
    menu->addAction(tr("Random Password"), this, &OLEntryFieldCommands::addRandomField);
    menu->addSeparator();
    for (int position = 0; position < m_types.size(); ++position) {
        QAction* item = menu->addAction(OLFieldCommandRules::addMenuTitle(m_types.at(position)->name()), this,
                                        [this, position]() { addFieldOfType(position); });
        item->setData(position);
    }
    // Every rebuild sets the remembered label back to the first one. Callers that need to keep it,
    // such as passwordType() and labelChosen(), save it before and put it back after.
    m_addFieldType = m_types.isEmpty() ? DMTypePtr() : m_types.first();
}

// Finds the masked password label under its translated name, or makes it. The data model calls may
// throw, so callers keep this inside their try block.
DMTypePtr OLEntryFieldCommands::passwordType() {
    const QString name = tr("Password");
    if (DMTypePtr found = DMType::typeIfExistsWithName(name, DMModePasswordMode, true))
        return found;
    const DMTypePtr made = DMType::createTypeNamed(name, DMModePasswordMode, true);
    const DMTypePtr next = m_addFieldType;
    addMenuToAddControl();
    m_addFieldType = next;
    return made;
}

void OLEntryFieldCommands::addField() {
    if (!m_view.m_entry)
        return;
    if (m_view.m_editing)
        m_view.m_fieldsView->setFocus();
    else
        m_view.beginEditingThroughOwner(); // so that the saves of this edit keep the session open, like Edit's
    // Asking the owner to begin editing may not succeed, so the state is read again before
    // anything is added.
    if (!m_view.m_editing)
        return;
    DMFieldPtr field;
    try {
        // Three cases: a remembered label that still exists is used as it is; one that has gone is
        // looked up again by its name and masking; with none remembered the password label serves.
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
    m_view.beginEditingValueLater(field, false);
}

void OLEntryFieldCommands::addFieldOfType(int position) {
    // A menu item can outlast the list it was made from: after forgetTypes() the list is empty,
    // and position 2 is simply ignored.
    if (position < 0 || position >= m_types.size())
        return;
    const DMTypePtr type = m_types.at(position);
    // Has to be set before addField(), which takes its label from here.
    m_addFieldType = type;
    addField();
    UserDefaults::standard().setString(OLEntryEditorPreviousDMType, type->key());
}

void OLEntryFieldCommands::addRandomField() {
    // Generated values go only into an entry being edited, whose end saves them.
    if (!m_view.m_entry || !m_view.m_editing || !m_passwordSuggestion) {
        QApplication::beep();
        return;
    }
    m_view.m_fieldsView->setFocus();
    DMFieldPtr field;
    try {
        const bool previous = UserDefaults::standard().boolForKey(AddRandomFieldUsesPreviousLabel);
        field = DMFieldPtr::create(previous && m_addFieldType ? m_addFieldType : passwordType());
    } catch (const DataModelException& error) {
        qCWarning(lcEditor) << "Finding the label of a new field failed:" << error.what();
        return;
    }
    // The value goes in before insertField(), which saves the field, so the first save already
    // holds the generated password.
    field->setEntry_id(m_view.m_entry->key());
    field->setValue(m_passwordSuggestion());
    insertField(field, false);
    m_view.beginEditingValueLater(field, true);
}

// Serves both new fields and those an undo or redo brings back. `restoring` puts the field at its
// remembered index instead of adding it as a new one.
void OLEntryFieldCommands::insertField(const DMFieldPtr& field, bool restoring) {
    if (!field || !m_view.m_entry)
        return;
    m_view.countChange();
    const int count = int(m_view.m_entry->fields().size());
    if (restoring)
        m_view.m_entry->restoreFieldObject(field, field->idx() < count ? field->idx() : count);
    else
        m_view.m_entry->addFieldObject(field);
    field->setEntry_id(m_view.m_entry->key());
    // A masked field follows the editor's present setting, so it appears unmasked while protected
    // fields are being shown.
    if (field->isMasked())
        field->setDisplayedMasked(!m_view.m_showProtectedFields);
    field->setEndSessionWhenSaving(false);
    try {
        field->save();
        // Reached only when save() did not throw. Once true, the flag is not reset here by a later
        // insertion.
        m_view.m_wroteDuringEditing = m_view.m_wroteDuringEditing || m_view.m_editing;
    } catch (const DataModelException& error) {
        // The entry's own save writes it later.
        qCWarning(lcEditor) << "Saving the new field failed:" << error.what();
    }
    // The two commands mirror each other and hold the field by shared pointer, which keeps it
    // alive while it is in no entry.
    m_view.pushCommand(
        tr("Add Field"), [this, field]() { takeOutField(field); }, [this, field]() { insertField(field, true); });
    m_view.reloadFieldsSelecting(m_view.m_fieldsModel->rowOfField(field.data()));
}

// Made on first use and then kept, so the modes are read once. If reading them fails, the panel is
// still returned.
OLCreateNewLabelPanel* OLEntryFieldCommands::createNewLabelPanel() {
    if (!m_createNewLabelPanel) {
        m_createNewLabelPanel = new OLCreateNewLabelPanel(&m_view);
        try {
            m_createNewLabelPanel->setModes(DMMode::getModes());
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Reading the label modes failed:" << error.what();
        }
        connect(m_createNewLabelPanel, &OLCreateNewLabelPanel::doneClicked, this,
                &OLEntryFieldCommands::createNewLabel);
    }
    return m_createNewLabelPanel;
}

void OLEntryFieldCommands::addNewLabel() {
    m_view.m_fieldsView->setFocus();
    // The entry is saved before the panel opens, so earlier changes do not depend on how the panel
    // is left.
    m_view.saveEntry();
    createNewLabelPanel()->present();
}

void OLEntryFieldCommands::createNewLabel() {
    OLCreateNewLabelPanel* panel = createNewLabelPanel();
    panel->hideError();
    const QString name = OLFieldCommandRules::trimmedLabelName(panel->createLabelNameField()->text());
    // An error leaves the panel open with its text, so the name can be corrected. The chosenMode()
    // call below relies on this check having turned away a missing choice.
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
    // The order matters: addField() uses the label just made, while rebuilding the menu resets
    // m_addFieldType to the first label. The other way round, the new field would get the wrong
    // label.
    addField();
    addMenuToAddControl();
}

void OLEntryFieldCommands::removeField(int clickedRow) {
    // Focus leaves any cell being typed into before the field is taken out.
    m_view.m_fieldsView->setFocus();
    if (!m_view.m_editing)
        return;
    takeOutField(m_view.commandField(clickedRow, nullptr));
}

void OLEntryFieldCommands::takeOutField(const DMFieldPtr& field) {
    if (!field || !m_view.m_entry)
        return;
    // The table row is used as the index into the entry's fields, so both have to keep the same
    // order. A field no longer in the table gives -1, and nothing is counted or pushed.
    const int index = m_view.m_fieldsModel->rowOfField(field.data());
    if (index < 0)
        return;
    m_view.countChange();
    m_view.m_entry->removeFieldObjectAtIndex(index);
    field->setIdx(index); // where an undo puts it back
    m_view.pushCommand(
        tr("Remove Field"), [this, field]() { insertField(field, true); }, [this, field]() { takeOutField(field); });
    // The same index now belongs to the field that followed the removed one, so the selection
    // stays in place.
    m_view.reloadFieldsSelecting(index);
}

void OLEntryFieldCommands::labelChosen(OLFieldLabelCellView* cell, const QString& key, const QString& name) {
    const DMFieldPtr field = cell->objectValue();
    if (!field || !m_view.m_editing)
        return;
    DMTypePtr type;
    // With a key, only the key decides, since names may repeat; the name is compared only when the
    // key is empty.
    for (const DMTypePtr& label : std::as_const(m_types))
        if (key.isEmpty() ? label->name() == name : label->key() == key) {
            type = label;
            break;
        }
    try {
        // A key that is not in the loaded list is looked up in the data model. Only if that finds
        // nothing either is the name used to find or make a label.
        if (!type && !key.isEmpty())
            type = DMType::typeWithKey(key);
        if (!type) {
            // A new name keeps the field's mode and masking, so a secret stays masked.
            const DMTypePtr old = field->type();
            type = DMType::findOrCreateTypeWithName(name, old ? old->mode() : int(DMModePlainText),
                                                    old && old->isMasked());
            // Rebuilding the menu resets the label for the next new field. Relabelling an existing
            // field should not change that choice, so it is put back.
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

void OLEntryFieldCommands::setTypeOfField(const DMTypePtr& type, const DMFieldPtr& field) {
    if (!type || !field)
        return;
    const DMTypePtr old = field->type();
    // Choosing the label the field already has counts no change and leaves no undo step.
    if (old && old->key() == type->key())
        return;
    field->setType(type);
    // The label alone changed nothing the entry counts; without this the end of editing
    // would not store it.
    m_view.countChange();
    m_view.pushCommand(
        tr("Change Label"), [this, old, field]() { setTypeOfField(old, field); },
        [this, type, field]() { setTypeOfField(type, field); });
    // The cell that chose the label may be the one replaced: rebuild after it has returned.
    QMetaObject::invokeMethod(&m_view, &OLEntryViewController::reloadFieldsKeepingSelection, Qt::QueuedConnection);
}

// `to` is a drop position between rows, not a final index, so it may equal the number of fields,
// meaning after the last one. With 4 fields, 7 is brought down to 4 and -1 up to 0.
void OLEntryFieldCommands::dragFieldAt(int from, int to) {
    if (!m_view.m_entry)
        return;
    m_view.m_fieldsView->setFocus();
    const int count = int(m_view.m_entry->fields().size());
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
    // Taken before the move, because afterwards `from` may be the index of another field; the undo
    // text needs this one's label.
    const DMFieldPtr field = m_view.m_entry->fields().at(from);
    m_view.m_entry->moveField(from, moved);
    m_view.countChange();
    m_view.saveEntry();
    m_view.reloadFieldsSelecting(moved);
    // Undo runs this same method, which expects a drop position, so `back` is worked out as one
    // and is not simply `from`.
    const int back = OLFieldCommandRules::restoringDropRow(from, moved);
    m_view.pushCommand(
        tr("Move %1").arg(OLFieldCommandRules::undoNameSubject(labelName(field))),
        [this, moved, back]() { dragFieldAt(moved, back); }, [this, from, to]() { dragFieldAt(from, to); });
}

void OLEntryFieldCommands::insertRandomValue(int clickedRow) {
    int index = -1;
    const DMFieldPtr field = m_view.commandField(clickedRow, &index);
    // Needs a field, an entry being edited and a password source; otherwise it beeps and changes
    // nothing.
    if (!field || index < 0 || !m_view.m_editing || !m_passwordSuggestion) {
        QApplication::beep();
        return;
    }
    replaceValueForField(field, index, m_passwordSuggestion());
}

void OLEntryFieldCommands::acceptPasswordSuggestion(const QString& password) {
    int index = -1;
    // A suggestion has no clicked row, so -1 picks the selected field. Unlike insertRandomValue(),
    // a missing field or an entry not being edited ends this without a beep.
    const DMFieldPtr field = m_view.commandField(-1, &index);
    if (!m_view.m_entry || !m_view.m_editing || !field || index < 0)
        return;
    m_view.countChange();
    m_view.m_fieldsView->setFocus();
    replaceValueForField(field, index, password);
}

void OLEntryFieldCommands::replaceValueForField(const DMFieldPtr& field, int index, const QString& text) {
    if (!field)
        return;
    // The old value has to be read before setValue(). Replacing "abc" by "xyz" stores both: undo
    // calls this method with "abc", redo with "xyz".
    const QString old = field->value();
    field->setValue(text);
    m_view.countChange();
    m_view.pushCommand(
        tr("Update %1").arg(OLFieldCommandRules::undoNameSubject(labelName(field))),
        [this, field, index, old]() { replaceValueForField(field, index, old); },
        [this, field, index, text]() { replaceValueForField(field, index, text); });
    m_view.m_fieldsView->viewport()->update();
}
