/*
 * Tests the entry and note editors against a database fixture made anew for each test. A typical
 * test shows an entry, starts editing, types into a cell and stops editing, then checks four
 * things: the entry in memory, the copy read again from the database, the counted saves and
 * session ends, and what the owner was told. Typing changes the entry in memory at once, but the
 * write waits for the end of editing. The one-time code is computed for a fixed second, so it
 * stays the same however long a test runs.
 */
#include "EditorTests.h"

#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "editor/MVTOTPProgressView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldTOTPCellView.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldWebsiteCellView.h"
#include "editor/OLFieldsTableView.h"
#include "editor/NoteTextView.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

namespace {
// Created in init() and destroyed in cleanup(), so entries stored by one test are not there for
// the next.
std::unique_ptr<DataModelFixture> g_fixture;

// Gives null when the row's cell is of another class, so the call also checks which kind of cell a
// field got. The tests look a cell up again after editing starts or ends instead of keeping the
// old pointer.
template <typename Cell> Cell* cellOf(OLEntryViewController& editor, int row) {
    return qobject_cast<Cell*>(editor.cellAt(row, OLFieldsTableView::ValueColumn));
}

// Types `text` at the end of a value cell's field as a user would: focus, keys, focus out.
void typeInto(OLFieldCellView* cell, const QString& text) {
    QLineEdit* field = cell->editableField();
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(field, &focusIn);
    // Moves the cursor to the end without selecting, so the keys append and do not replace the
    // value.
    field->end(false);
    QTest::keyClicks(field, text);
    // Leaving the field closes one stretch of typing, which undoFieldValueChange() expects as a
    // single undo step.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(field, &focusOut);
}

// The stored value of a field, read again from the database.
QString storedValue(const DMEntryPtr& entry, int index) {
    // Looked up by key and loaded, so the result shows what was written and not what the edited
    // entry holds in memory.
    const DMEntryPtr fresh = DMEntry::entryWithKey(entry->key());
    fresh->load();
    return fresh->fields().at(index)->value();
}
} // namespace

void TestEntryEditor::init() {
    g_fixture = std::make_unique<DataModelFixture>();
    // Second 59 lies in the second 30-second period, which gives the code "287 082" for the
    // fixture's secret.
    MVTOTPProgressView::setTimeSource([] { return utcSeconds(59); });
}

void TestEntryEditor::cleanup() {
    MVTOTPProgressView::setTimeSource({});
    g_fixture.reset();
}

void TestEntryEditor::showsFieldsInOrderWithMaskedSecrets() {
    OLEntryViewController editor;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    QCOMPARE(editor.nameField()->text(), QStringLiteral("Bank"));
    QCOMPARE(editor.fieldsView()->model()->rowCount(), 5);
    const QStringList labels{"Username", "Password", "PIN", "Website", "2-Step Code"};
    for (int row = 0; row < labels.size(); ++row) {
        auto* label = qobject_cast<OLFieldLabelCellView*>(editor.cellAt(row, OLFieldsTableView::LabelColumn));
        QVERIFY(label);
        QCOMPARE(label->textField()->text(), labels.at(row));
    }
    QVERIFY(cellOf<OLFieldValueCellView>(editor, 0));
    QVERIFY(cellOf<OLFieldWebsiteCellView>(editor, 3));
    QCOMPARE(cellOf<OLFieldTOTPCellView>(editor, 4)->TOTPField()->text(), QStringLiteral("287 082"));

    auto* username = cellOf<OLFieldValueCellView>(editor, 0);
    QVERIFY(!username->textField()->isHidden());
    QCOMPARE(username->textField()->text(), QStringLiteral("ann"));
    // The secure field holds the real value and only its echo mode hides it, so the text compared
    // below is the stored one.
    for (int row : {1, 2}) { // password and PIN
        auto* cell = cellOf<OLFieldValueCellView>(editor, row);
        QVERIFY2(cell->displayedMasked(), qPrintable(labels.at(row)));
        QVERIFY(cell->textField()->isHidden());
        QVERIFY(!cell->secureTextField()->isHidden());
        QCOMPARE(cell->secureTextField()->echoMode(), QLineEdit::Password);
        QCOMPARE(cell->secureTextField()->text(), entry->fields().at(row)->value());
    }
    // The accessible text of the table never holds a masked value.
    const QString accessible = editor.fieldsView()->model()->index(1, 1).data(Qt::AccessibleTextRole).toString();
    QVERIFY(!accessible.contains(QStringLiteral("hunter2")));

    // Editing shows every value in plain, editable text; ending editing masks again.
    editor.startEditing();
    auto* password = cellOf<OLFieldValueCellView>(editor, 1);
    QVERIFY(!password->textField()->isHidden());
    QVERIFY(!password->textField()->isReadOnly());
    QVERIFY(password->secureTextField()->isHidden());
    editor.stopEditing();
    // Fetched again after the end of editing, to check the cell that the table holds now.
    password = cellOf<OLFieldValueCellView>(editor, 1);
    QVERIFY(password->textField()->isHidden());
    QVERIFY(!password->secureTextField()->isHidden());

    // Showing the same entry again keeps the undo history.
    editor.undoStack()->push(new QUndoCommand(QStringLiteral("kept")));
    editor.setEntry(entry);
    QCOMPARE(editor.undoStack()->count(), 1);
    // A second entry with the same content still counts as another entry, so the history is
    // dropped.
    editor.setEntry(makeBankEntry());
    QCOMPARE(editor.undoStack()->count(), 0);
}

void TestEntryEditor::editingSavesOnceAndEndsSessionOnce() {
    OLEntryViewController editor;
    RecordingEditorOwner owner;
    editor.setEditingDelegate(&owner);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    // Sessions may already have ended during the setup, so the test compares differences and not
    // totals. The save counter likewise starts after the entry is made.
    const int endsBefore = g_fixture->session.ends;
    SaveCounter saves(entry.data());

    editor.startEditing();
    typeInto(cellOf<OLFieldValueCellView>(editor, 1), QStringLiteral("!x"));
    QCOMPARE(entry->fields().at(1)->value(), QStringLiteral("hunter2!x"));
    // The value is already in the entry at this point, but nothing has been written.
    QCOMPARE(saves.count(), 0);
    editor.stopEditing();

    QCOMPARE(saves.count(), 1);
    QCOMPARE(g_fixture->session.ends - endsBefore, 1);
    QCOMPARE(owner.updates, 1);
    QCOMPARE(owner.finishes, 1);
    QCOMPARE(editor.numberOfChangesMade(), quint64(0));
    QCOMPARE(storedValue(entry, 1), QStringLiteral("hunter2!x"));
    // The flag is off while editing, as endingWithoutChangesWritesNothing() checks, and must be
    // back on afterwards.
    QVERIFY(entry->endSessionWhenSaving());
}

// A change of password or PIN posts one name per kind, not per change. In the last row the PIN is
// typed first and the password twice, yet the password's name comes first and each comes once. A
// changed user name posts nothing.
void TestEntryEditor::endOfEditingCountsChangedSecretKinds_data() {
    QTest::addColumn<QList<int>>("rows"); // value rows typed into: 0 user name, 1 password, 2 PIN
    QTest::addColumn<QStringList>("posted");
    const QString passwords = MVStatisticsMessenger::nameForStatisticsAction(70);
    const QString pins = MVStatisticsMessenger::nameForStatisticsAction(71);
    QTest::newRow("nothing changed") << QList<int>{} << QStringList{};
    QTest::newRow("user name") << QList<int>{0} << QStringList{};
    QTest::newRow("password") << QList<int>{1} << QStringList{passwords};
    QTest::newRow("PIN") << QList<int>{2} << QStringList{pins};
    QTest::newRow("both, each once") << QList<int>{2, 1, 1} << QStringList{passwords, pins};
}

void TestEntryEditor::endOfEditingCountsChangedSecretKinds() {
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, posted);
    OLEntryViewController editor;
    editor.setEntry(makeBankEntry());
    QStringList seen;
    MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int type) {
        if (type == 3)
            seen << name;
    });
    // The messenger is shared and its sink refers to the local list. A failed check returns from
    // the test early, and the guard removes the sink on that path too, before the list is
    // destroyed.
    const auto dropSink = qScopeGuard([] { MVStatisticsMessenger::sharedMessenger().setSink({}); });
    editor.startEditing();
    for (int row : rows)
        typeInto(cellOf<OLFieldValueCellView>(editor, row), QStringLiteral("9"));
    QVERIFY(seen.isEmpty()); // counted when the edit ends, not while typing
    editor.stopEditing();
    QCOMPARE(seen, posted);

    // The next edit starts afresh.
    seen.clear();
    editor.startEditing();
    // Only the user name changes, which posts nothing itself, so any name seen here would be left
    // over from the edit before.
    typeInto(cellOf<OLFieldValueCellView>(editor, 0), QStringLiteral("9"));
    editor.stopEditing();
    QCOMPARE(seen, QStringList{});
}

void TestEntryEditor::endingWithoutChangesWritesNothing() {
    OLEntryViewController editor;
    RecordingEditorOwner owner;
    editor.setEditingDelegate(&owner);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    SaveCounter saves(entry.data());
    const int endsBefore = g_fixture->session.ends;

    editor.stopEditing(); // not editing: only the owner hears of it
    QCOMPARE(owner.finishes, 1);
    // Starting and stopping without typing tells the owner of the finish but not of an update, and
    // neither saves nor ends the session. The note editor differs: there the session ends even
    // without a change.
    editor.startEditing();
    QVERIFY(!entry->endSessionWhenSaving());
    QVERIFY(!entry->fields().at(0)->endSessionWhenSaving());
    editor.stopEditing();
    QCOMPARE(owner.finishes, 2);
    QCOMPARE(owner.updates, 0);
    QCOMPARE(saves.count(), 0);
    QCOMPARE(g_fixture->session.ends, endsBefore);
}

void TestEntryEditor::failedSaveIsNotReportedAsSaved() {
    OLEntryViewController editor;
    RecordingEditorOwner owner;
    editor.setEditingDelegate(&owner);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    editor.startEditing();
    typeInto(cellOf<OLFieldValueCellView>(editor, 0), QStringLiteral("x"));
    // Closing the database in the middle of the edit makes the save in stopEditing() fail.
    g_fixture->manager()->closeDatabase();
    // Has to come before the save. The message is then expected, and the test fails if it does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Saving the entry failed")));
    editor.stopEditing();
    QCOMPARE(owner.updates, 0);
    QCOMPARE(owner.finishes, 1); // the owner's blocking operation still ends
    QVERIFY(editor.numberOfChangesMade() > 0);

    // The changes stay counted, so the next save writes them.
    QVERIFY(g_fixture->manager()->openDatabaseWithCachedPassword());
    // Nothing is typed in this round; the count left from the failed save is what makes
    // stopEditing() write "annx".
    editor.startEditing();
    editor.stopEditing();
    QCOMPARE(owner.updates, 1);
    QCOMPARE(storedValue(entry, 0), QStringLiteral("annx"));
}

// Two keystrokes in one stretch of typing make one command. Undo has to restore both the field and
// the cell that shows it. Ending the edit saves the current value and clears the stack.
void TestEntryEditor::undoFieldValueChange() {
    OLEntryViewController editor;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    editor.startEditing();
    typeInto(cellOf<OLFieldValueCellView>(editor, 0), QStringLiteral("-b"));
    QCOMPARE(entry->fields().at(0)->value(), QStringLiteral("ann-b"));
    QCOMPARE(editor.undoStack()->count(), 1);
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Change Field Value"));

    editor.undoStack()->undo();
    QCOMPARE(entry->fields().at(0)->value(), QStringLiteral("ann"));
    QCOMPARE(cellOf<OLFieldValueCellView>(editor, 0)->textField()->text(), QStringLiteral("ann"));
    editor.undoStack()->redo();
    QCOMPARE(entry->fields().at(0)->value(), QStringLiteral("ann-b"));
    // The stack counts undone commands as well, so the number stays at 1 unless undo or redo
    // pushes a command of its own.
    QCOMPARE(editor.undoStack()->count(), 1); // undo and redo register nothing new

    editor.stopEditing();
    QCOMPARE(editor.undoStack()->count(), 0);
    QCOMPARE(storedValue(entry, 0), QStringLiteral("ann-b"));
}

void TestEntryEditor::nameAndFavoriteChanges() {
    OLEntryViewController editor;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);

    // The favourite flag outside editing is stored at once.
    SaveCounter saves(entry.data());
    editor.toggleFavoriteButton()->click();
    QVERIFY(entry->isFavorite());
    QCOMPARE(saves.count(), 1);
    // Read again by key, to show that the flag reached the database without an edit.
    QVERIFY(DMEntry::entryWithKey(entry->key())->isFavorite());
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Change Favorite Status"));

    editor.startEditing();
    editor.nameField()->setText(QStringLiteral("Savings"));
    // Setting the text from code does not send this signal, so the test sends it as the Return key
    // or a loss of focus would.
    emit editor.nameField()->editingFinished();
    QCOMPARE(entry->name(), QStringLiteral("Savings"));
    QCOMPARE(editor.undoStack()->undoText(), QStringLiteral("Change Name"));
    editor.undoStack()->undo();
    QCOMPARE(entry->name(), QStringLiteral("Bank"));
    QCOMPARE(editor.nameField()->text(), QStringLiteral("Bank"));
    // Leaves "Savings" as the current name, so the final check also shows that a redone change is
    // saved.
    editor.undoStack()->redo();
    editor.stopEditing();
    QCOMPARE(DMEntry::entryWithKey(entry->key())->name(), QStringLiteral("Savings"));
}

// While observation is off, changes to the entry make no undo step and are not counted. If the
// second start connected again, the one rename at the end would count as two changes.
void TestEntryEditor::changesDuringSyncAreNotObserved() {
    OLEntryViewController editor;
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    editor.stopObservingEntryAttributeChanges();
    entry->setName(QStringLiteral("From sync"));
    entry->setFavorite(true);
    QCOMPARE(editor.undoStack()->count(), 0);
    QCOMPARE(editor.numberOfChangesMade(), quint64(0));
    editor.startObservingEntryAttributeChanges();
    editor.startObservingEntryAttributeChanges(); // twice observes once
    entry->setName(QStringLiteral("By hand"));
    QCOMPARE(editor.undoStack()->count(), 1);
    QCOMPARE(editor.numberOfChangesMade(), quint64(1));
}

void TestEntryEditor::rowHeightsCachedAndRecomputed() {
    OLEntryViewController editor;
    editor.resize(600, 400);
    const DMEntryPtr entry = makeBankEntry();
    editor.setEntry(entry);
    OLFieldsTableView* table = editor.fieldsView();
    const DMFieldPtr username = entry->fields().at(0);
    const DMFieldPtr pin = entry->fields().at(2);
    const double oneLine = editor.heightOfRow(0);
    // The fallback of -1 makes a missing cache entry fail the comparison.
    QCOMPARE(table->getCachedHeightForField(username.data()).value_or(-1), oneLine);
    QVERIFY(table->getCachedHeightForField(pin.data()));
    // The cache keeps the exact height, while the table takes whole pixels and rounds up: 20.4
    // would become 21.
    QCOMPARE(table->rowHeight(0), int(std::ceil(oneLine)));

    // A longer value drops the heights from its row on, and its row grows.
    editor.startEditing();
    // Set on the field directly, since keys typed into a line edit cannot add line breaks. The
    // changed row is measured again at once; the PIN row below only loses its cached height.
    username->setValue(QStringLiteral("line one\nline two\nline three"));
    QCOMPARE(table->rowHeight(0), int(std::ceil(*table->getCachedHeightForField(username.data()))));
    // The margin of 10 asks for clear growth without tying the test to the metrics of one font.
    QVERIFY(table->rowHeight(0) > oneLine + 10);
    QVERIFY(!table->getCachedHeightForField(pin.data()));
    QVERIFY(table->getCachedHeightForField(username.data()));

    // A row beyond the fields, and the whole table measured again.
    QCOMPARE(editor.heightOfRow(99), 20.0);
    editor.recalculateAllRowHeights();
    QVERIFY(table->getCachedHeightForField(pin.data()));
    QVERIFY(table->cellRowHeightsCache().count() == 4); // every field but the one-time password
}

// The row's height depends on the mode: one line for the code, several for the long secret while
// editing. It is therefore not cached, as a height kept from one mode would be wrong in the other.
void TestEntryEditor::oneTimePasswordRowMeasuredOnCodeOrSecret() {
    OLEntryViewController editor;
    editor.resize(300, 400); // a narrow value column: the long secret wraps, the code does not
    const DMEntryPtr entry = makeBankEntry();
    entry->fields().at(4)->setValue(kRfcSha512Secret);
    editor.setEntry(entry);
    const double onCode = editor.heightOfRow(4);
    QCOMPARE(onCode, editor.heightOfRow(0)); // one line, like "ann"
    editor.startEditing();
    QVERIFY(editor.heightOfRow(4) > onCode);
    QVERIFY(!editor.fieldsView()->getCachedHeightForField(entry->fields().at(4).data()));
}

void TestEntryEditor::fixedWidthFontSettingChangesFontAndHeights() {
    // A font name that should not exist on any machine, so the editor has to fall back to its
    // default. It is stored before the notification, because the editor chooses the font when that
    // arrives.
    UserDefaults::standard().setString(OLPreferenceFixedWidthFontNameKey, QStringLiteral("No Such Font 1234"));
    OLEntryViewController editor;
    editor.setEntry(makeBankEntry());
    // Measures a row first, so that the change of font meets a cache that is already filled.
    editor.heightOfRow(0);
    QVERIFY(editor.fieldsView()->cellRowHeightsCache().count() > 0);
    NotificationCenter::defaultCenter().post(OLPreferenceUseFixedWidthFontKey, nullptr,
                                             {{QStringLiteral("value"), true}});
    // This is the family the font asks for, not the one the system finds for it, so the check does
    // not need Menlo to be installed.
    QCOMPARE(editor.preferredFont().family(), QStringLiteral("Menlo"));
    QCOMPARE(editor.preferredFont().pointSize(), 13);
    QCOMPARE(editor.fieldsView()->font().family(), QStringLiteral("Menlo"));
    // The defaults are shared, so the false name is taken out again for the tests that follow.
    UserDefaults::standard().removeObject(OLPreferenceFixedWidthFontNameKey);
}

void TestEntryEditor::noteEditorEndsSessionOnEveryEnd() {
    OLNoteViewController editor;
    RecordingEditorOwner owner;
    editor.setEditingDelegate(&owner);
    const DMEntryPtr note = DMEntry::entryWithNote(QStringLiteral("Shopping\nmilk"));
    // Saved before the counter and the session baseline are set up, so this first write is in
    // neither number.
    note->save();
    editor.setEntry(note);
    QCOMPARE(editor.noteTextView()->toPlainText(), QStringLiteral("Shopping\nmilk"));
    SaveCounter saves(note.data());
    const int endsBefore = g_fixture->session.ends;

    editor.startEditing();
    QVERIFY(editor.clickEditing());
    editor.noteTextView()->setPlainText(QStringLiteral("Groceries\nmilk"));
    bool completed = false;
    editor.endEditingWithCompletion([&] { completed = true; });
    // Checked right after the call with no event loop in between, so the completion has to run
    // before the call returns.
    QVERIFY(completed);
    QCOMPARE(saves.count(), 1);
    QCOMPARE(g_fixture->session.ends - endsBefore, 1);
    // The name of a note follows the first line of its text, so the new first line must be in the
    // database as the name.
    QCOMPARE(DMEntry::entryWithKey(note->key())->name(), QStringLiteral("Groceries"));

    editor.startEditing(); // nothing typed: no write, the session still ends
    editor.stopEditing();
    QCOMPARE(saves.count(), 1);
    // The baseline is still the one from before the first edit, so 2 means one session end for
    // each of the two edits.
    QCOMPARE(g_fixture->session.ends - endsBefore, 2);
    QCOMPARE(owner.finishes, 2);
}
