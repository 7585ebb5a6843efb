// The fields table's context menu, double clicks on fields, the entry toolbar items and the
// entry's icon, through the real editor over a real database.
#include "EditorTests.h"
#include "support/Screenshot.h"

#include "support/DataModelFixture.h"
#include "EditorFixture.h"
#include "support/FakeClock.h"
#include "editor/IconSelectorViewController.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldCellView.h"
#include "editor/OLFieldsTableView.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

namespace {
// Each test gets its own database from init(), so fields deleted or icons changed in one are not
// seen by the next.
std::unique_ptr<DataModelFixture> g_fixture;

// What an open menu offers: "title" for each visible item, "-" before a disabled one's title.
QStringList offered(const QMenu* menu) {
    QStringList items;
    for (const QAction* action : menu->actions()) {
        // Separators and hidden actions are left out, so the expected lists hold just what a user
        // could see.
        if (action->isSeparator() || !action->isVisible())
            continue;
        // A disabled Copy is listed as "-Copy", which lets one list of strings check both presence
        // and state.
        items << (action->isEnabled() ? QString() : QStringLiteral("-")) + action->text();
    }
    return items;
}

// Right-clicks `target` and answers with what the menu that opened offers; `choose` (a title)
// is then triggered.
QStringList rightClick(QWidget* target, const QString& choose = {}, const QString& artifact = {}) {
    QStringList items;
    // The timer is set before the event is sent because the menu runs its own event loop and
    // sendEvent() returns only after it closes. The lambda runs inside that loop and fills "items"
    // in time for the return.
    QTimer::singleShot(0, target, [&items, choose, artifact] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        items = offered(menu);
        if (!artifact.isEmpty()) {
            TestSupport::saveScreenshot(menu, artifact);
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (!choose.isEmpty() && action->text() == choose)
                chosen = action;
        // The action is found first and triggered only after the menu has closed, so a command
        // that rebuilds the table does not run under an open popup.
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    // A real context menu event is sent to the widget itself, with a matching global position, so
    // it takes the same route as a right click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), target->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(target, &event);
    return items;
}

// The widget of a field cell that a click lands on: its text field when it has one.
QWidget* clickTarget(OLEntryViewController& editor, int row, int column) {
    OLFieldCellView* cell = editor.cellAt(row, column);
    if (!cell)
        return nullptr;
    // While a value is edited, its text field covers the cell and receives the click, with its own
    // edit menu; otherwise the cell does.
    if (QLineEdit* text = cell->editableField())
        return text;
    return cell;
}

struct ShownBank {
    ShownBank() : entry(makeBankEntry()) {
        editor.resize(640, 480);
        editor.setEntry(entry);
        editor.setEraseboard(&board);
        editor.setURLHandler(&handler);
        // A fixed suggestion makes the result of Insert Random Value predictable.
        editor.setPasswordSuggestionSource([] { return QStringLiteral("Gen3rated!pass"); });
        editor.show();
    }
    // The order of these members matters: the board takes the clock's address and the handler the
    // opener's. Being declared after them, the editor is also destroyed before the board and the
    // handler it was given.
    FakeClock clock;
    MVEraseboard board{&clock};
    RecordingURLOpener opener;
    MVBundledURLHandler handler{MVBundledURLHandler::defaultResourcePath(), &opener};
    OLEntryViewController editor;
    DMEntryPtr entry;
};
} // namespace

void TestFieldMenu::init() {
    g_fixture = std::make_unique<DataModelFixture>();
}

void TestFieldMenu::cleanup() {
    // The setting is global, so the value written by doubleClick() would otherwise carry over into
    // later tests.
    UserDefaults::standard().removeObject(OLPreferenceCopyFieldsOnDoubleClickKey);
    g_fixture.reset();
}

// Column 0 is the label and 1 the value. Masked fields offer Show and visible ones Hide; editing
// drops both and adds Insert Random Value and Delete.
void TestFieldMenu::contextMenu_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("items");
    // Rows of the Bank entry: Username, Password, PIN, Website, 2-Step Code.
    QTest::newRow("viewing a password") << false << 1 << 1
                                        << QStringList{"Copy", "Show Password", "Magnify Password", "Review Password"};
    QTest::newRow("viewing a web address, on its label")
        << false << 3 << 0 << QStringList{"Copy", "Open Website", "Hide Website", "Magnify Website"};
    QTest::newRow("viewing a plain value")
        << false << 0 << 1 << QStringList{"Copy", "Hide Username", "Magnify Username"};
    QTest::newRow("editing, on a label") << true << 1 << 0
                                         << QStringList{"Copy", "Magnify Password", "Review Password",
                                                        "Insert Random Value", "Delete Password"};
}

void TestFieldMenu::contextMenu() {
    QFETCH(bool, editing);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, items);
    ShownBank bank;
    if (editing)
        bank.editor.startEditing();
    // The menu is for the clicked row, whichever row is selected.
    bank.editor.fieldsView()->selectRow(row == 0 ? 4 : 0);
    // Looked up after the mode is set, because the widget under the click differs between viewing
    // and editing.
    QWidget* target = clickTarget(bank.editor, row, column);
    QVERIFY(target);
    QCOMPARE(
        rightClick(target, {}, QStringLiteral("fields-menu-%1.png").arg(QTest::currentDataTag()).replace(u' ', u'-')),
        items);
    if (editing)
        bank.editor.stopEditing();
}

void TestFieldMenu::contextMenuActsOnClickedRow() {
    ShownBank bank;
    bank.editor.startEditing();
    // On the value being typed into: its own edit items, then the field's.
    QWidget* value = clickTarget(bank.editor, 0, 1);
    // The right click lands in the text field of Username, so this menu mixes the field's commands
    // with those of the text field.
    const QStringList items = rightClick(value, QStringLiteral("Insert Random Value"));
    QVERIFY(items.contains(QStringLiteral("Insert Random Value")));
    // An index above 0 shows that other items stand before the field's Delete command.
    QVERIFY(items.indexOf(QStringLiteral("Delete Username")) > 0);
    QCOMPARE(bank.entry->fields().at(0)->value(), QStringLiteral("Gen3rated!pass"));
    QCOMPARE(bank.editor.undoStack()->undoText(), QStringLiteral("Update Username"));

    rightClick(clickTarget(bank.editor, 2, 0), QStringLiteral("Delete PIN"));
    QCOMPARE(bank.entry->fields().size(), 4);
    // With PIN gone from row 2, Website moves up into its place; undo pushes it down again.
    QCOMPARE(bank.entry->fields().at(2)->type()->name(), QStringLiteral("Website"));
    bank.editor.undoStack()->undo();
    QCOMPARE(bank.entry->fields().at(2)->type()->name(), QStringLiteral("PIN"));
    // Deleting through the edit menu of the very value that goes.
    rightClick(clickTarget(bank.editor, 0, 1), QStringLiteral("Delete Username"));
    QCOMPARE(bank.entry->fields().size(), 4);
    QCOMPARE(bank.entry->fields().at(0)->type()->name(), QStringLiteral("Password"));
    bank.editor.stopEditing();

    // Outside editing, Show reveals the clicked field only.
    rightClick(clickTarget(bank.editor, 0, 0), QStringLiteral("Show Password"));
    QVERIFY(!bank.editor.isShownMasked(bank.entry->fields().at(0).data()));
    // Username was deleted above, so row 0 is now Password and row 1 is PIN. PIN has to stay
    // masked when only Password is shown.
    QVERIFY(bank.editor.isShownMasked(bank.entry->fields().at(1).data()));
}

void TestFieldMenu::doubleClick_data() {
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("copySetting");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("copied");
    QTest::newRow("a web address opens") << false << true << 3 << "http://example.com"
                                         << "before";
    QTest::newRow("a value is copied when the setting asks") << false << true << 1 << ""
                                                             << "hunter2";
    QTest::newRow("a value is left alone otherwise") << false << false << 1 << ""
                                                     << "before";
    QTest::newRow("while editing nothing opens or is copied") << true << true << 3 << ""
                                                              << "before";
}

void TestFieldMenu::doubleClick() {
    QFETCH(bool, editing);
    QFETCH(bool, copySetting);
    QFETCH(int, row);
    QFETCH(QString, opened);
    QFETCH(QString, copied);
    // Written before the editor is built, so the setting is in place from the start.
    UserDefaults::standard().setBool(OLPreferenceCopyFieldsOnDoubleClickKey, copySetting);
    ShownBank bank;
    if (editing)
        bank.editor.startEditing();
    // Known text on the clipboard lets the test tell "nothing copied" from "something copied".
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // On the label, which is no text field while editing either.
    OLFieldCellView* label = bank.editor.cellAt(row, OLFieldsTableView::LabelColumn);
    QVERIFY(label);
    QTest::mouseDClick(label, Qt::LeftButton, {}, QPoint(4, 4));
    // The empty string is turned into an empty list, since a list holding an empty QUrl would
    // count as one opened address.
    QCOMPARE(bank.opener.opened(), opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    QCOMPARE(QApplication::clipboard()->text(), copied);
    if (editing) {
        // Editing moves on to the row's value.
        OLFieldCellView* value = bank.editor.cellAt(row, OLFieldsTableView::ValueColumn);
        // The focus may arrive only through the event loop, so the check is repeated until it does
        // or times out.
        QTRY_VERIFY(value->editableField() && value->editableField()->hasFocus());
        bank.editor.stopEditing();
    }
}

// Lets the test switch the answer to "is a large changeset being applied" between cases.
class LargeChangesetOwner : public RecordingEditorOwner {
public:
    bool checkIfApplyingLargeChangeset() override { return applying; }
    bool applying = false;
};

void TestFieldMenu::entryToolbarItems() {
    ShownBank bank;
    LargeChangesetOwner owner;
    bank.editor.setEditingDelegate(&owner);
    struct Case {
        bool editing, applying, editOnly, viewOnly, enabled;
    };
    // An item is enabled when no large changeset is being applied and its own limit fits the mode:
    // edit-only items need editing, view-only items need viewing. The sixth case is edit-only
    // while editing, yet disabled because of the changeset.
    const Case cases[] = {
        {false, false, false, false, true}, {false, false, true, false, false}, {false, false, false, true, true},
        {true, false, true, false, true},   {true, false, false, true, false},  {true, true, true, false, false},
        {false, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The mode is switched only when the case needs the other one, so neighbouring cases share
        // one editing session.
        if (c.editing != bank.editor.isEditing())
            c.editing ? bank.editor.startEditing() : bank.editor.stopEditing();
        owner.applying = c.applying;
        QCOMPARE(bank.editor.validateEntryToolbarItem(c.editOnly, c.viewOnly), c.enabled);
    }
    bank.editor.stopEditing();
    bank.editor.setEntry({});
    // Without an entry even an item with no mode limit is disabled.
    QVERIFY(!bank.editor.validateEntryToolbarItem(false, false));
    // The owner is declared after the bank and so destroyed before it; clearing the delegate keeps
    // the editor from holding a pointer to a dead object.
    bank.editor.setEditingDelegate(nullptr);
}

void TestFieldMenu::iconThroughSelector() {
    ShownBank bank;
    QVERIFY(!bank.editor.iconButton()->isEnabled());
    bank.editor.startEditing();
    QVERIFY(bank.editor.iconButton()->isEnabled());
    QTest::mouseClick(bank.editor.iconButton(), Qt::LeftButton);
    IconSelectorViewController* selector = bank.editor.iconSelector();
    QVERIFY(selector && selector->isVisible());
    // The test picks index 1, so at least two icons are needed.
    QVERIFY(selector->numberOfItems() > 1);
    const QString before = bank.entry->image();
    // The selector's indexes follow iconNames(), so the name at 1 is the image expected after
    // choosing item 1.
    const QString chosen = IconSelectorViewController::iconNames()->at(1);
    selector->didSelectItemsAtIndexes({1});
    QCOMPARE(bank.entry->image(), chosen);
    QCOMPARE(bank.editor.undoStack()->undoText(), QStringLiteral("Edit Icon"));
    const quint64 changes = bank.editor.numberOfChangesMade();
    bank.editor.undoStack()->undo();
    QCOMPARE(bank.entry->image(), before);
    bank.editor.undoStack()->redo();
    QCOMPARE(bank.entry->image(), chosen);
    // Undo and redo count as further changes instead of turning the counter back, so it ends above
    // the value noted before them.
    QVERIFY(bank.editor.numberOfChangesMade() > changes);
    bank.editor.stopEditing();
    // Loaded again by key after editing has ended, to check the stored icon and not the one held
    // by the edited entry.
    const DMEntryPtr stored = DMEntry::entryWithKey(bank.entry->key());
    stored->load();
    QCOMPARE(stored->image(), chosen);
}
