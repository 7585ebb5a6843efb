/*
 * Runs the entry editor's field commands (add, remove, move, relabel, new label and random
 * password) and checks each result in the entry, on the undo stack and in the database. Tests
 * usually open an EditingBank, issue a command, undo and redo it, then stop editing and compare
 * storedFields() with the expected "label=value" list. Saves and session ends are counted on the
 * way, because commands have to leave the session open and the end of editing has to end it once.
 * init() sets up a database for each test, and cleanup() drops it together with the global
 * settings the tests touch.
 */
#include "EditorTests.h"

#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "editor/MVTOTPProgressView.h"
#include "editor/OLCreateNewLabelPanel.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldCommandRules.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

namespace {
// Set by init() and reset by cleanup(). EditingBank reads the session counter through it, so an
// editor can only be set up between those two calls.
std::unique_ptr<DataModelFixture> g_fixture;

// The entry's fields as "label=value", in order.
QStringList shownFields(const DMEntryPtr& entry) {
    QStringList fields;
    // A field without a label is listed as "=value" rather than dereferencing a null type.
    for (const DMFieldPtr& field : entry->fields())
        fields << (field->type() ? field->type()->name() : QString()) + QLatin1Char('=') + field->value();
    return fields;
}

// The same, as stored.
QStringList storedFields(const DMEntryPtr& entry) {
    // The entry is looked up again by its key and loaded, so the answer comes from the database
    // and not from the object the editor is changing.
    const DMEntryPtr fresh = DMEntry::entryWithKey(entry->key());
    fresh->load();
    return shownFields(fresh);
}

// The order matters: tests address rows by these positions, so 1 is Password, 2 is PIN and 4 is
// 2-Step Code. It has to match what makeBankEntry() builds.
const QStringList kBankFields{"Username=ann", "Password=hunter2", "PIN=1234", "Website=example.com",
                              "2-Step Code=" + kRfcSha1Secret};

// The result is an index into typesList(), the same index addFieldOfType() takes and the Add menu
// follows after its fixed items. An unknown name gives -1.
int positionOfLabel(const OLEntryViewController& editor, const QString& name) {
    const QList<DMTypePtr> types = editor.typesList();
    for (int i = 0; i < types.size(); ++i)
        if (types.at(i)->name() == name)
            return i;
    return -1;
}

// An editor showing the saved Bank entry in editing mode, its saves and session ends counted from here.
struct EditingBank {
    // Both counters start last, after the entry has been made and editing has begun, so that the
    // saves and session ends of the setup are not counted against the command under test.
    EditingBank() : entry(makeBankEntry()) {
        editor.setEditingDelegate(&owner);
        editor.setEntry(entry);
        editor.startEditing();
        saves = std::make_unique<SaveCounter>(entry.data());
        endsBefore = g_fixture->session.ends;
    }
    // The fixture's counter runs on for the whole test, so only the difference from the value
    // noted in the constructor belongs to this edit.
    int sessionEnds() const { return g_fixture->session.ends - endsBefore; }
    void stop() { editor.stopEditing(); }

    OLEntryViewController editor;
    RecordingEditorOwner owner;
    DMEntryPtr entry;
    std::unique_ptr<SaveCounter> saves;
    int endsBefore = 0;
};

// The caller owns the returned data, as with any model's mimeData(), so the tests wrap it in a
// unique_ptr.
QMimeData* dragRow(OLFieldsTableModel* model, int row) {
    return model->mimeData({model->index(row, 0)});
}
} // namespace

void TestFieldCommands::init() {
    g_fixture = std::make_unique<DataModelFixture>();
    // A fixed time keeps the 2-Step Code row from depending on the moment the test runs.
    MVTOTPProgressView::setTimeSource([] { return utcSeconds(59); });
}

void TestFieldCommands::cleanup() {
    // The time source and the remembered label are global and would outlive the fixture. Without
    // this, a label picked in one test could become the default of the Add button in the next.
    MVTOTPProgressView::setTimeSource({});
    UserDefaults::standard().removeObject(OLEntryEditorPreviousDMType);
    g_fixture.reset();
}

void TestFieldCommands::addField_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("label");
    // The label is left empty here because the first one in the list is known only once an editor
    // exists; addField() fills it in.
    QTest::newRow("Add button: the first label") << "button"
                                                 << "";
    QTest::newRow("Add menu: a chosen label") << "menu"
                                              << "Website";
    QTest::newRow("no label to add: the password label") << "none"
                                                         << "Password";
}

void TestFieldCommands::addField() {
    QFETCH(QString, how);
    QFETCH(QString, label);
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    if (how == QLatin1String("button")) {
        label = editor.typesList().first()->name();
        editor.addFieldButton()->click();
    } else if (how == QLatin1String("menu")) {
        editor.addFieldOfType(positionOfLabel(editor, label));
        // Picking a label from the menu also stores its key in the user defaults as the previously
        // used one.
        QCOMPARE(UserDefaults::standard().stringForKey(OLEntryEditorPreviousDMType),
                 editor.typesList().at(positionOfLabel(editor, label))->key());
    } else {
        // With an empty source and a rebuilt menu there is no label to fall back on in the list,
        // so addFieldType() is null and addField() has to find the password label by itself.
        editor.setTypesSource([] { return QList<DMTypePtr>(); });
        editor.addMenuToAddControl();
        QVERIFY(!editor.addFieldType());
        editor.addField();
    }
    // The Bank entry has five fields, so the new one makes six and is expected at the end.
    QCOMPARE(bank.entry->fields().size(), 6);
    const DMFieldPtr added = bank.entry->fields().last();
    QCOMPARE(added->type()->name(), label);
    QCOMPARE(editor.selectedField(), added);
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Add Field"));
    // The field is stored at once, the entry and the session wait for the end of editing.
    QVERIFY(added->exists());
    QCOMPARE(bank.saves->count(), 0);
    QCOMPARE(bank.sessionEnds(), 0);

    editor.undoStack()->undo();
    QCOMPARE(shownFields(bank.entry), kBankFields);
    QCOMPARE(editor.fieldsView()->model()->rowCount(), 5);
    editor.undoStack()->redo();
    QCOMPARE(bank.entry->fields().size(), 6);
    // Redo must bring back the very same field object, not a second one with an equal label.
    QCOMPARE(bank.entry->fields().last(), added);
    // Undo and redo move along the stack without pushing commands of their own, so one command is
    // still there.
    QCOMPARE(editor.undoStack()->count(), 1);

    bank.stop();
    // The new field has no value yet, so a Website field, for example, is stored as "Website=".
    QCOMPARE(storedFields(bank.entry), kBankFields + QStringList{label + QLatin1Char('=')});
    QCOMPARE(bank.saves->count(), 1);
    QCOMPARE(bank.sessionEnds(), 1);
    QCOMPARE(bank.owner.updates, 1);
}

void TestFieldCommands::addFieldOutsideEditingStartsEditing() {
    OLEntryViewController editor;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    // With a source in place a password would be available, so the unchanged field count below can
    // only come from editing being off.
    editor.setPasswordSuggestionSource([] { return QStringLiteral("Xy7!generated"); });
    // Random Password does not switch editing on.
    editor.addRandomField();
    QVERIFY(!editor.isEditing());
    QCOMPARE(entry->fields().size(), 5);

    const int endsBefore = g_fixture->session.ends;
    editor.addField();
    QVERIFY(editor.isEditing());
    QCOMPARE(entry->fields().size(), 6);
    QVERIFY(!entry->endSessionWhenSaving()); // the edit's saves keep the session open
    QVERIFY(!editor.addFieldButton()->isHidden());
    editor.stopEditing();
    // The session stayed open through the add and the saves of the edit, then ended a single time
    // with stopEditing().
    QCOMPARE(g_fixture->session.ends - endsBefore, 1);
    QCOMPARE(storedFields(entry).size(), 6);
}

void TestFieldCommands::addFieldMakesMissingPasswordLabel() {
    // Removing the existing Password labels leaves the add command nothing to find, which forces
    // it to create one.
    for (const DMTypePtr& type : DMType::getTypes())
        if (type->name() == QLatin1String("Password"))
            type->destroy();
    // This entry is built by hand with just a Username field, so no field of it depends on the
    // labels destroyed above.
    auto entry = DMEntryPtr::create();
    entry->addFieldObject(makeField(QStringLiteral("Username"), DMModePlainText, false, QStringLiteral("ann")));
    entry->save();
    OLEntryViewController editor;
    // Only password labels are offered: none, until the command makes one.
    editor.setTypesSource([] {
        QList<DMTypePtr> types = DMType::getTypes();
        types.removeIf([](const DMTypePtr& t) { return t->name() != QLatin1String("Password"); });
        return types;
    });
    editor.setEntry(entry);
    editor.startEditing();
    QVERIFY(!editor.addFieldType());
    editor.addField();
    const DMTypePtr made = entry->fields().last()->type();
    QCOMPARE(made->name(), QStringLiteral("Password"));
    QCOMPARE(made->mode(), int(DMModePasswordMode));
    QVERIFY(made->isMasked());
    QVERIFY(made->exists());
    // The source filters out all other names, so the label just made is alone in the list and sits
    // at position 0.
    QCOMPARE(positionOfLabel(editor, QStringLiteral("Password")), 0);
    // Labels come after the fixed items, so a list with one label puts it last. Finding it there
    // shows that the command rebuilt the menu.
    QCOMPARE(editor.addFieldButton()->menu()->actions().last()->text(), QStringLiteral("Password"));
}

void TestFieldCommands::addedMaskedFieldFollowsUnmasking() {
    EditingBank bank;
    bank.editor.addFieldOfType(positionOfLabel(bank.editor, QStringLiteral("Password")));
    // Added while protected fields are hidden, the first field starts masked. The second is added
    // after they are shown and has to start unmasked, although both have the same label.
    QVERIFY(bank.entry->fields().last()->isDisplayedMasked());
    bank.editor.setShowProtectedFields(true);
    bank.editor.addFieldOfType(positionOfLabel(bank.editor, QStringLiteral("Password")));
    QVERIFY(!bank.entry->fields().last()->isDisplayedMasked());
    // Both were stored when added; undone, they leave no rows behind.
    bank.editor.undoStack()->undo();
    bank.editor.undoStack()->undo();
    bank.stop();
    QCOMPARE(storedFields(bank.entry), kBankFields);
}

void TestFieldCommands::addMenuListsLabels() {
    // The nameless label has to exist before the editor builds its menu; it is the one expected to
    // appear as "Untitled".
    DMType::createTypeNamed(QString(), DMModePlainText, false);
    EditingBank bank;
    const QList<QAction*> items = bank.editor.addFieldButton()->menu()->actions();
    QCOMPARE(items.at(0)->text(), QStringLiteral("New Label…"));
    QVERIFY(items.at(1)->isSeparator());
    QCOMPARE(items.at(2)->text(), QStringLiteral("Random Password"));
    QVERIFY(items.at(3)->isSeparator());
    const QList<DMTypePtr> types = bank.editor.typesList();
    // Four fixed actions come first (two commands and two separators), so action 4 + i belongs to
    // typesList().at(i). With three labels there would be seven actions.
    QCOMPARE(items.size(), 4 + types.size());
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(items.at(4 + i)->text(),
                 types.at(i)->name().isEmpty() ? QStringLiteral("Untitled") : types.at(i)->name());
    QVERIFY(std::any_of(items.begin(), items.end(), [](QAction* a) { return a->text() == "Untitled"; }));
    QCOMPARE(bank.editor.addFieldType(), types.first());
    // Choosing an item adds a field of its label.
    items.at(4 + positionOfLabel(bank.editor, QStringLiteral("PIN")))->trigger();
    QCOMPARE(bank.entry->fields().last()->type()->name(), QStringLiteral("PIN"));
}

// The rows cover both ends and the middle, and both ways in: a row passed to removeField() or the
// current selection used by the Remove button.
void TestFieldCommands::removeField_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("clicked");
    QTest::newRow("first, selected") << 0 << false;
    QTest::newRow("middle, clicked") << 2 << true;
    QTest::newRow("last, selected") << 4 << false;
}

void TestFieldCommands::removeField() {
    QFETCH(int, row);
    QFETCH(bool, clicked);
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    const DMFieldPtr removed = bank.entry->fields().at(row);
    if (clicked) {
        // No row is selected first, so the command has to act on the row it is given.
        editor.removeField(row);
    } else {
        editor.fieldsView()->selectRow(row);
        editor.removeFieldButton()->click();
    }
    QStringList expected = kBankFields;
    expected.removeAt(row);
    QCOMPARE(shownFields(bank.entry), expected);
    QCOMPARE(editor.fieldsView()->model()->rowCount(), 4);
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Remove Field"));
    // The row at the same place (or the new last one) is selected.
    QCOMPARE(editor.selectedField(), bank.entry->fields().at(qMin(row, 3)));

    editor.undoStack()->undo();
    QCOMPARE(shownFields(bank.entry), kBankFields);
    // Undo returns the same field object to its old row, which keeps its identity as well as its
    // text.
    QCOMPARE(bank.entry->fields().at(row), removed);
    editor.undoStack()->redo();
    QCOMPARE(shownFields(bank.entry), expected);

    QCOMPARE(bank.sessionEnds(), 0);
    bank.stop();
    QCOMPARE(storedFields(bank.entry), expected);
    // Removal, undo and redo lead to a single save of the entry, made when editing stops.
    QCOMPARE(bank.saves->count(), 1);
    QCOMPARE(bank.sessionEnds(), 1);
}

void TestFieldCommands::removeOnlyField() {
    auto entry = DMEntryPtr::create();
    entry->setName(QStringLiteral("Locker"));
    entry->addFieldObject(makeField(QStringLiteral("Code"), DMModePINMode, true, QStringLiteral("0451")));
    entry->save();
    OLEntryViewController editor;
    editor.setEntry(entry);
    editor.startEditing();
    editor.fieldsView()->selectRow(0);
    editor.removeField();
    QCOMPARE(entry->fields().size(), 0);
    QCOMPARE(editor.fieldsView()->model()->rowCount(), 0);
    QVERIFY(!editor.selectedField());
    QVERIFY(!editor.removeFieldButton()->isEnabled());
    // The count of 1 below proves that a removal without a selected field pushes no empty command
    // onto the stack.
    editor.removeField(); // nothing left: nothing happens
    QCOMPARE(editor.undoStack()->count(), 1);
    editor.undoStack()->undo();
    QCOMPARE(shownFields(entry), QStringList{"Code=0451"});
    editor.undoStack()->redo();
    editor.stopEditing();
    QCOMPARE(storedFields(entry), QStringList());
    // Outside editing the command does nothing.
    editor.removeField(0);
    // The stack is empty here, so stopEditing() has cleared the earlier removal and the call
    // outside editing has added nothing.
    QCOMPARE(editor.undoStack()->count(), 0);
}

void TestFieldCommands::undoRemovalAfterEntryWasSaved() {
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    // The key is noted before the removal because the stored row will be gone by the time the
    // removal is undone, and the field has to be written again under the same key.
    const QString removedKey = bank.entry->fields().at(1)->key();
    editor.removeField(1);
    // Four rows remain after the removal, so target 4 is the place behind the last one and
    // Username moves to the end.
    editor.dragFieldAt(0, 4); // a move saves the entry at once: the removed row is deleted
    QCOMPARE(storedFields(bank.entry).size(), 4);
    // The commands are undone in reverse order: the move first, while the removed field is still
    // absent, then the removal, which puts it back at row 1.
    editor.undoStack()->undo(); // the move
    editor.undoStack()->undo(); // the removal
    QCOMPARE(shownFields(bank.entry), kBankFields);
    bank.stop();
    QCOMPARE(storedFields(bank.entry), kBankFields);
    QCOMPARE(bank.entry->fields().at(1)->key(), removedKey);
    QCOMPARE(bank.sessionEnds(), 1);
}

void TestFieldCommands::undoAndRedoKeys() {
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    editor.show();
    editor.activateWindow();
    // Key events reach the shortcuts only in an active window, so the test waits for it before
    // sending any.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.removeField(0);
    // With the focus on the table the keys take the same way as a user's, from the table to the
    // editor's undo stack.
    editor.fieldsView()->setFocus();
    QTest::keySequence(editor.fieldsView(), QKeySequence::Undo);
    QCOMPARE(shownFields(bank.entry), kBankFields);
    QTest::keySequence(editor.fieldsView(), QKeySequence::Redo);
    QCOMPARE(bank.entry->fields().size(), 4);
}

// "to" names a gap between rows, counted before the row is taken out. Moving row 0 to gap 3 places
// it after the old row 2, which gives 1, 2, 0, 3, 4.
void TestFieldCommands::moveField_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order"); // of the Bank fields after the move
    QTest::newRow("third to the top") << 2 << 0 << QList<int>{2, 0, 1, 3, 4};
    QTest::newRow("first below the third") << 0 << 3 << QList<int>{1, 2, 0, 3, 4};
    QTest::newRow("beyond the end: to the end") << 1 << 9 << QList<int>{0, 2, 3, 4, 1};
}

void TestFieldCommands::moveField() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, order);
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    // Five rows allow targets 0 to 5, so only the row with 9 is adjusted. An expected message that
    // never arrives fails the test, hence the condition.
    if (to > 5)
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("Adjusting proposedRow from 9 to 5")));
    QVERIFY(editor.fieldsModel()->dropMimeData(std::unique_ptr<QMimeData>(dragRow(editor.fieldsModel(), from)).get(),
                                               Qt::MoveAction, to, 0, {}));
    QStringList expected;
    for (int i : order)
        expected << kBankFields.at(i);
    QCOMPARE(shownFields(bank.entry), expected);
    // The position of the moved field's old index in "order" is its new row: moving 0 to 3 gives
    // {1, 2, 0, 3, 4}, where 0 stands at row 2.
    const int moved = order.indexOf(from);
    QCOMPARE(editor.selectedField(), bank.entry->fields().at(moved));
    // The command's text names the label, so "Username=ann" is cut at the "=" and "Move Username"
    // is expected.
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Move %1").arg(kBankFields.at(from).section('=', 0, 0)));
    // Stored at once, the session kept open.
    QCOMPARE(storedFields(bank.entry), expected);
    QCOMPARE(bank.sessionEnds(), 0);

    editor.undoStack()->undo();
    QCOMPARE(shownFields(bank.entry), kBankFields);
    editor.undoStack()->redo();
    QCOMPARE(shownFields(bank.entry), expected);
    // The last step leaves the move undone, so the original order has to be what is stored after
    // editing stops.
    editor.undoStack()->undo();

    // A move alone still ends the session once when editing ends.
    bank.stop();
    QCOMPARE(storedFields(bank.entry), kBankFields);
    QCOMPARE(bank.sessionEnds(), 1);
}

void TestFieldCommands::dropsOnlyBetweenOwnRowsWhileEditing() {
    OLEntryViewController editor;
    OLEntryViewController other;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    other.setEntry(makeBankEntry());
    OLFieldsTableModel* model = editor.fieldsModel();
    const std::unique_ptr<QMimeData> own(dragRow(model, 2));
    // The other editor shows an entry with the same fields, so only the origin of the drag differs
    // between the two payloads.
    const std::unique_ptr<QMimeData> foreign(dragRow(other.fieldsModel(), 2));
    QVERIFY(own->hasFormat(MyPrivateTableViewDataType));
    QVERIFY(!model->canDropMimeData(own.get(), Qt::MoveAction, 0, 0, {})); // not editing
    editor.startEditing();
    other.startEditing();
    QVERIFY(model->canDropMimeData(own.get(), Qt::MoveAction, 0, 0, {}));
    // Qt reports a drop on an item as row and column -1 with that item as the parent; only drops
    // between rows are accepted.
    QVERIFY(!model->canDropMimeData(own.get(), Qt::MoveAction, -1, -1, model->index(0, 0))); // onto a row
    QVERIFY(!model->canDropMimeData(foreign.get(), Qt::MoveAction, 0, 0, {}));
    QMimeData garbage;
    garbage.setData(MyPrivateTableViewDataType, QByteArrayLiteral("garbage"));
    // The data has the right format name but cannot be decoded, so dropMimeData() has to warn and
    // refuse it without touching the order.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error unarchiving rowData")));
    QVERIFY(!model->dropMimeData(&garbage, Qt::MoveAction, 0, 0, {}));
    QVERIFY(!model->dropMimeData(foreign.get(), Qt::MoveAction, 0, 0, {}));
    QCOMPARE(shownFields(entry), kBankFields);
    // A refused drop pushes no command, so there is nothing for the user to undo.
    QCOMPARE(editor.undoStack()->count(), 0);
}

void TestFieldCommands::relabel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("an existing label from the list") << "Website" << true;
    QTest::newRow("a new name typed") << "Safe PIN" << false;
}

void TestFieldCommands::relabel() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    const DMFieldPtr pin = bank.entry->fields().at(2);
    // The old label is kept so that undo can be checked by key, since a typed name may create a
    // label that did not exist before.
    const DMTypePtr before = pin->type();
    const int labelsBefore = DMType::getTypes().size();
    auto* cell = qobject_cast<OLFieldLabelCellView*>(editor.cellAt(2, OLFieldsTableView::LabelColumn));
    QComboBox* popUp = cell->labelPopUpButton();
    QVERIFY(!popUp->isHidden());
    QCOMPARE(popUp->count(), editor.typesList().size());
    QCOMPARE(popUp->currentText(), QStringLiteral("PIN"));
    if (existing) {
        // Changing the index from code does not emit activated(), so the signal is sent by hand as
        // if the user had picked the item.
        emit popUp->activated(popUp->findText(name));
    } else {
        // The typed name must be missing from the list, otherwise the existing label would be
        // reused and no new one created.
        QVERIFY(popUp->findText(name) < 0);
        popUp->lineEdit()->setText(name);
        // setText() does not finish the edit, so the signal that Return or a loss of focus would
        // cause is emitted here.
        emit popUp->lineEdit()->editingFinished();
    }
    QCOMPARE(pin->type()->name(), name);
    QCOMPARE(DMType::getTypes().size(), labelsBefore + (existing ? 0 : 1));
    if (!existing) { // a new label keeps the secret's mode and masking
        QCOMPARE(pin->type()->mode(), int(DMModePINMode));
        QVERIFY(pin->isMasked());
        QVERIFY(positionOfLabel(editor, name) >= 0); // offered in the Add menu from now on
    }
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Change Label"));
    QTest::qWait(0); // the cells are rebuilt after the pop-up's signal
    // The cell is fetched again because the earlier cell and pop-up belong to the table as it was
    // before the rebuild.
    auto* rebuilt = qobject_cast<OLFieldLabelCellView*>(editor.cellAt(2, OLFieldsTableView::LabelColumn));
    QCOMPARE(rebuilt->labelPopUpButton()->currentText(), name);

    editor.undoStack()->undo();
    QCOMPARE(pin->type()->key(), before->key());
    editor.undoStack()->redo();
    QCOMPARE(pin->type()->name(), name);

    // The label change alone is stored by the end of editing.
    bank.stop();
    QCOMPARE(storedFields(bank.entry).at(2), name + QStringLiteral("=1234"));
    // Changing, undoing and redoing the label save nothing on the way; the one save comes with
    // stopEditing().
    QCOMPARE(bank.saves->count(), 1);
    QCOMPARE(bank.sessionEnds(), 1);
}

void TestFieldCommands::newLabelPanel() {
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    editor.addNewLabel();
    OLCreateNewLabelPanel* panel = editor.createNewLabelPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(panel->createLabelErrorField()->isHidden());
    QCOMPARE(panel->chosenMode()->value(), int(DMModePlainText));
    const int labelsBefore = DMType::getTypes().size();

    // A name made only of white space counts as empty: the panel stays open with its message and
    // no label is created.
    panel->createLabelNameField()->setText(QStringLiteral(" \t "));
    panel->createLabelDoneButton()->click();
    QVERIFY(!panel->createLabelErrorField()->isHidden());
    QCOMPARE(panel->createLabelErrorField()->text(), QStringLiteral("Enter a name for the new label."));
    QVERIFY(panel->isVisible());
    QCOMPARE(DMType::getTypes().size(), labelsBefore);

    // Surrounding spaces are trimmed, so "  Alarm code " becomes the label "Alarm code".
    panel->createLabelNameField()->setText(QStringLiteral("  Alarm code "));
    // The pop-up lists the modes in the order of DMMode::getModes(), so one index serves both.
    // Changing that order on one side would pick the wrong mode.
    for (int i = 0; i < panel->createLabelModeButton()->count(); ++i)
        if (DMMode::getModes().at(i)->value() == DMModePINMode)
            panel->createLabelModeButton()->setCurrentIndex(i);
    panel->createLabelDoneButton()->click();
    QVERIFY(!panel->isVisible());
    const DMFieldPtr added = bank.entry->fields().last();
    QCOMPARE(added->type()->name(), QStringLiteral("Alarm code"));
    QCOMPARE(added->type()->mode(), int(DMModePINMode));
    QVERIFY(added->isMasked());
    QVERIFY(positionOfLabel(editor, QStringLiteral("Alarm code")) >= 0);
    // Creating a label does not make it the default of the Add button, which stays on the first
    // label in the list.
    QCOMPARE(editor.addFieldType(), editor.typesList().first());

    // Leaving editing mode hides the panel.
    editor.addNewLabel();
    QVERIFY(panel->isVisible());
    // The panel object is reused, so the name from its previous use has to be cleared when it
    // opens again.
    QVERIFY(panel->createLabelNameField()->text().isEmpty());
    bank.stop();
    QVERIFY(!panel->isVisible());
    QCOMPARE(storedFields(bank.entry).last(), QStringLiteral("Alarm code="));
    QCOMPARE(bank.sessionEnds(), 1);
}

void TestFieldCommands::randomPasswords() {
    EditingBank bank;
    OLEntryViewController& editor = bank.editor;
    int suggestions = 0;
    // Numbered suggestions show how many were drawn. Redo must bring back "gen-2"; a "gen-3" would
    // mean that it asked for a new password.
    editor.setPasswordSuggestionSource([&suggestions] { return QStringLiteral("gen-%1").arg(++suggestions); });
    editor.addRandomField();
    const DMFieldPtr added = bank.entry->fields().last();
    QCOMPARE(added->value(), QStringLiteral("gen-1"));
    QCOMPARE(added->type()->name(), QStringLiteral("Password"));
    QVERIFY(added->isPassword());

    // The row is given, so the value goes into Username although the field added just before is
    // another one.
    editor.insertRandomValue(0);
    QCOMPARE(bank.entry->fields().at(0)->value(), QStringLiteral("gen-2"));
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Update Username"));
    editor.undoStack()->undo();
    QCOMPARE(bank.entry->fields().at(0)->value(), QStringLiteral("ann"));
    editor.undoStack()->redo();
    QCOMPARE(bank.entry->fields().at(0)->value(), QStringLiteral("gen-2"));

    // A password chosen in the generator panel replaces the selected field's value.
    editor.fieldsView()->selectRow(1);
    const QString before = bank.entry->fields().at(1)->value();
    editor.acceptPasswordSuggestion(QStringLiteral("chosen"));
    QCOMPARE(bank.entry->fields().at(1)->value(), QStringLiteral("chosen"));
    editor.undoStack()->undo();
    QCOMPARE(bank.entry->fields().at(1)->value(), before);
    // Ends on the redone state, so the value chosen from the panel is in place when editing stops.
    editor.undoStack()->redo();
    bank.stop();
    QCOMPARE(storedFields(bank.entry).first(), QStringLiteral("Username=gen-2"));
    QCOMPARE(storedFields(bank.entry).last(), QStringLiteral("Password=gen-1"));
    QCOMPARE(bank.sessionEnds(), 1);
}
