// A new user's way through the entry editor in a real window: open an entry, edit its
// password, end editing, lock and unlock, and see the new value. Screenshots of each step go
// to the build folder's artifacts/.

#include "support/TestMain.h"
#include "support/Screenshot.h"
#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "editor/OLElidingTextField.h"
#include "controls/OLFocusRingStyle.h"
#include "support/KeyboardWalk.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldMultiLineCellView.h"
#include "editor/OLFieldLabelCellView.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldsTableView.h"
#include "controls/OLNonEditableSecureTextField.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestEditorAsNewUser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { OLFocusRingStyle::install(); }
    void editPasswordLockAndUnlock();
    void addFieldThenTabToItsValue();
    void multiLineNoteShownAndEdited();

private:
    void shoot(QWidget* window, const QString& name);
    // An editor filling an active window, showing the entry of `entryKey` when given.
    void showEditorWindow(QWidget& window, OLEntryViewController*& editor, const QString& entryKey = {});
};

void TestEditorAsNewUser::showEditorWindow(QWidget& window, OLEntryViewController*& editor, const QString& entryKey) {
    window.setWindowTitle(QStringLiteral("Keyloft"));
    auto* layout = new QVBoxLayout(&window);
    editor = new OLEntryViewController(&window);
    layout->addWidget(editor);
    window.resize(640, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    if (!entryKey.isEmpty()) {
        editor->setEntry(DMEntry::entryWithKey(entryKey));
        editor->updateView();
    }
}

void TestEditorAsNewUser::shoot(QWidget* window, const QString& name) {
    QTest::qWait(50);
    const QString file = QStringLiteral("editor-%1.png").arg(name);
    QVERIFY2(TestSupport::saveScreenshot(window, file), qPrintable(file));
}

void TestEditorAsNewUser::editPasswordLockAndUnlock() {
    DataModelFixture fixture;
    const DMEntryPtr created = makeBankEntry();
    const QString key = created->key();

    QWidget window;
    OLEntryViewController* editor = nullptr;
    showEditorWindow(window, editor);
    if (QTest::currentTestFailed())
        return;

    // Open the entry, as the main window does when it is selected.
    editor->setEntry(DMEntry::entryWithKey(key));
    editor->updateView();
    shoot(&window, QStringLiteral("1-entry"));
    auto* password = qobject_cast<OLFieldValueCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
    QVERIFY(password);
    QVERIFY(password->secureTextField()->isVisible());
    QVERIFY(!password->textField()->isVisible());

    // Edit: the password shows in clear and takes typing.
    editor->startEditing();
    password = qobject_cast<OLFieldValueCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
    QTRY_VERIFY(password->textField()->isVisible());
    QTest::mouseClick(password->textField(), Qt::LeftButton);
    QTRY_VERIFY(password->textField()->hasFocus());
    QTest::keyClick(password->textField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(password->textField(), QStringLiteral("n3w-Secret!"));
    shoot(&window, QStringLiteral("2-editing"));
    QCOMPARE(editor->fieldsView()->currentIndex().row(), 1);

    // End editing: stored, masked again.
    editor->stopEditing();
    QTest::qWait(20);
    password = qobject_cast<OLFieldValueCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
    QVERIFY(password->secureTextField()->isVisible());
    shoot(&window, QStringLiteral("3-saved"));

    // Lock: the editor lets go of the entry and the database closes with its keys.
    editor->drainData();
    fixture.manager()->reallyCloseDatabase();
    QVERIFY(!editor->cellAt(0, OLFieldsTableView::ValueColumn));
    shoot(&window, QStringLiteral("4-locked"));

    // Unlock with the master password and open the entry again.
    QVERIFY(fixture.manager()->openKeyloftDatabaseWithPassword(QStringLiteral("fixture password")));
    const DMEntryPtr reopened = DMEntry::entryWithKey(key);
    reopened->load();
    editor->setEntry(reopened);
    editor->updateView();
    editor->setShowProtectedFields(true);
    password = qobject_cast<OLFieldValueCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
    QTRY_VERIFY(password->textField()->isVisible());
    QCOMPARE(password->textField()->text(), QStringLiteral("n3w-Secret!"));
    shoot(&window, QStringLiteral("5-unlocked"));
}

// While editing, Tab reaches every control of the editor, each showing its focus. Add Field
// puts the caret in the new field's value; from its label box Tab, like Return, goes on to it.
void TestEditorAsNewUser::addFieldThenTabToItsValue() {
    DataModelFixture fixture;
    const DMEntryPtr created = makeBankEntry();
    QWidget window;
    OLEntryViewController* editor = nullptr;
    showEditorWindow(window, editor, created->key());
    if (QTest::currentTestFailed())
        return;
    editor->startEditing();
    editor->fieldsView()->selectRow(0); // as the main window shows an entry
    QTest::qWait(50);
    KeyboardWalk::verifyTabChain(editor, editor->nameField());
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        editor->addField();
        const int row = int(editor->entry()->fields().size()) - 1;
        QTest::qWait(50);
        auto* label = qobject_cast<OLFieldLabelCellView*>(editor->cellAt(row, OLFieldsTableView::LabelColumn));
        QVERIFY(label);
        // The caret starts in the new value (a one-time-password field here: the first label);
        // the user goes back to the label box and on again.
        OLFieldCellView* value = editor->cellAt(row, OLFieldsTableView::ValueColumn);
        QVERIFY(value);
        QTRY_VERIFY(value->editableField()->hasFocus());
        label->labelPopUpButton()->lineEdit()->setFocus();
        QTRY_VERIFY(label->labelPopUpButton()->lineEdit()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), key);
        QTest::qWait(50);
        value = editor->cellAt(row, OLFieldsTableView::ValueColumn);
        QVERIFY(value);
        QTRY_VERIFY(value->editableField()->hasFocus());
    }
}

// A note shows on as many lines as it has and takes new lines while editing, its row growing;
// a long one-line value is cut at its end, its start in sight.
void TestEditorAsNewUser::multiLineNoteShownAndEdited() {
    DataModelFixture fixture;
    auto created = DMEntryPtr::create();
    created->setName(QStringLiteral("Locker"));
    const QString longName =
        QStringLiteral("start-of-a-very-long-user-name-") + QString(200, QLatin1Char('x')) + QStringLiteral("-end");
    created->addFieldObject(makeField(QStringLiteral("Username"), DMModePlainText, false, longName));
    created->addFieldObject(
        makeField(QStringLiteral("Note"), DMModeNoteMode, false, QStringLiteral("line one\nline two\nline three")));
    created->save();
    QWidget window;
    OLEntryViewController* editor = nullptr;
    showEditorWindow(window, editor, created->key());
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(50);
    shoot(&window, QStringLiteral("6-note-shown"));

    auto* user = qobject_cast<OLFieldValueCellView*>(editor->cellAt(0, OLFieldsTableView::ValueColumn));
    QVERIFY(user);
    auto* userText = qobject_cast<OLElidingTextField*>(user->textField());
    QVERIFY(userText);
    QVERIFY2(userText->displayedText().startsWith(QStringLiteral("start-of-a-very-long")),
             qPrintable(userText->displayedText()));
    QVERIFY(userText->displayedText().endsWith(QChar(0x2026)));
    const int oneLine = editor->fieldsView()->rowHeight(0);

    auto* note = qobject_cast<OLFieldMultiLineCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
    QVERIFY(note);
    QPlainTextEdit* text = note->textView();
    QVERIFY(text->isVisible());
    QCOMPARE(text->blockCount(), 3);
    const int threeLines = editor->fieldsView()->rowHeight(1);
    const int lineSpacing = QFontMetrics(text->font()).lineSpacing();
    QVERIFY2(threeLines >= oneLine + 2 * lineSpacing, qPrintable(QStringLiteral("%1 %2").arg(threeLines).arg(oneLine)));
    // Every line in sight: the text needs no scrolling.
    QCOMPARE(text->verticalScrollBar()->maximum(), 0);

    editor->startEditing();
    note = qobject_cast<OLFieldMultiLineCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
    text = note->textView();
    QTRY_VERIFY(text->isVisible() && !text->isReadOnly());
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(text->hasFocus());
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("line four"));
    QCOMPARE(editor->entry()->fields().at(1)->value(), QStringLiteral("line one\nline two\nline three\nline four"));
    QTRY_VERIFY(editor->fieldsView()->rowHeight(1) >= threeLines + lineSpacing);
    shoot(&window, QStringLiteral("7-note-edited"));
    editor->stopEditing();
    QTest::qWait(20);
    const DMEntryPtr stored = DMEntry::entryWithKey(created->key());
    stored->loadAssociations();
    QCOMPARE(stored->fields().at(1)->value(), QStringLiteral("line one\nline two\nline three\nline four"));
}

KEYLOFT_TEST_MAIN(TestEditorAsNewUser)

#include "tst_newuser.moc"
