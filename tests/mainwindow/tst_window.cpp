/*
 * Tests the main window: first the toolbar sets and the split view limits as plain calculations,
 * then EditWindowController with its menus, toolbar, entry editor, lock and the windows opened
 * from the Entry menu. The tests with a database share one path: they make the fixture and its
 * entries, build the controller, show the content view, reload and select a category. The fixture
 * and the RecordingAutolock are declared before the controller, so they outlive it. Commands are
 * given by name, as menu or as toolbar commands, and menu items are refreshed with
 * validateMenuItems() after a selection made in a view. Edit mode exists in both the window and
 * the entry editor, and the two have to agree.
 */
#include "mainwindow/BlockingOperation.h"
#include "support/Screenshot.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntryCommands.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "editor/MVEntryInfoPanelController.h"
#include "mainwindow/MainWindowToolbar.h"
#include "attachments/OLAttachmentDropDestinationView.h"
#include "attachments/OLAttachmentsTabView.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldValueCellView.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "editor/OLQuickLookWindowController.h"
#include "editor/OLAutoCompleteWindowController.h"
#include "controls/OLTableView.h"
#include "mainwindow/SplitViewLimits.h"
#include "mainwindow/ToolbarItems.h"
#include "platform/foundation/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QtTest>

namespace {
// Shows the window as the active one, with its content and `category` selected: focus and
// shortcuts behave as for a user.
[[nodiscard]] bool showActiveWithCategory(EditWindowController& controller, const DMCategoryPtr& category) {
    // A widget gets the keyboard focus only in an active window, so the window is activated and
    // waited for before anything is selected. The result goes back as a bool because a QVERIFY in
    // here would leave this helper and not the test that calls it.
    controller.showWindow();
    controller.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(controller.window()))
        return false;
    controller.showContentView();
    controller.reloadData();
    controller.selectCategory(category);
    return true;
}
} // namespace

class WindowTests : public QObject {
    Q_OBJECT
private slots:
    // The version selects one of two default sets: below 5.0.0 the legacy one, from 5.0.0 on the
    // newer one. A version that is missing or can't be read counts as old.
    void defaultToolbarSets_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("legacy");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("4.9.9") << "4.9.9" << true;
        QTest::newRow("5.0.0") << "5.0.0" << false;
        QTest::newRow("5.1") << "5.1" << false;
        QTest::newRow("unreadable") << "next" << true;
    }
    void defaultToolbarSets() {
        QFETCH(QString, version);
        QFETCH(bool, legacy);
        const QStringList ids = ToolbarItems::defaultItemIdentifiers(version);
        // Gives the place of an item by the short part of its identifier: at("Lock") looks for
        // OLToolbarLockItemIdentifier. An item that is not in the set gives -1.
        auto at = [&ids](const char* name) {
            return ids.indexOf(QStringLiteral("OLToolbar%1ItemIdentifier").arg(QLatin1String(name)));
        };
        const qsizetype space = ids.indexOf(ToolbarItems::FlexibleSpace);
        // The legacy set has one identifier more, 12 against 11, and it has a Note item where the
        // newer set has none. The flexible space stands just before CopyDocument in the first and
        // just after Paste in the second.
        QCOMPARE(ids.size(), legacy ? 12 : 11);
        QCOMPARE(at("Lock"), 0);
        QCOMPARE(at("Search"), ids.size() - 1);
        QCOMPARE(at("IntegrityCheck"), -1);
        if (legacy) {
            QCOMPARE(at("Note"), at("AddDocument") + 1);
            QCOMPARE(space + 1, at("CopyDocument"));
        } else {
            QCOMPARE(at("Note"), -1);
            QCOMPARE(space, at("Paste") + 1);
        }
        // A default set may name nothing outside the allowed identifiers.
        for (const QString& id : ids)
            QVERIFY(ToolbarItems::allowedItemIdentifiers().contains(id));
    }

    void splitViewLimits_data() {
        QTest::addColumn<int>("divider");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        // A 1000-point split view, category pane 180, detail pane 500, proposed 400.
        QTest::newRow("first divider") << 0 << 100 << 400;
        // The second divider stands to the right of the category pane and must leave the middle
        // pane its 100 points: 180 + 100 = 280. To its right the detail pane keeps 250: 1000 - 250
        // = 750.
        QTest::newRow("second divider") << 1 << 280 << 750;
        QTest::newRow("other divider") << 2 << 400 << 750;
    }
    void splitViewLimits() {
        QFETCH(int, divider);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QCOMPARE(SplitViewLimits::minimumPosition(divider, 400, 180), minimum);
        QCOMPARE(SplitViewLimits::maximumPosition(divider, 400, 1000, 500), maximum);
        // A pane gives way in a resize while it is wider than its minimum: the detail pane, index
        // 2, stays at 250 and may shrink from 251, and the category pane stays at 100. An index
        // past the three panes has no minimum, so even a width of 1 may change.
        QVERIFY(!SplitViewLimits::shouldAdjustSize(2, 250));
        QVERIFY(SplitViewLimits::shouldAdjustSize(2, 251));
        QVERIFY(!SplitViewLimits::shouldAdjustSize(0, 100));
        QVERIFY(SplitViewLimits::shouldAdjustSize(5, 1));
    }

    void panesKeepTheirMinimumWidths() {
        EditWindowContent content;
        // The minimums add up to 100 + 100 + 250 = 450, more than the 300 asked for, so a pane
        // squeezed to fit that width would fail the check.
        content.contentView()->resize(300, 400);
        content.contentView()->show();
        // The splitter shares out its width when the show and layout events are handled, so the
        // sizes are read after that.
        QApplication::processEvents();
        const QList<int> sizes = content.splitView()->sizes();
        QCOMPARE(sizes.size(), 3);
        QVERIFY(sizes[0] >= 100 && sizes[1] >= 100 && sizes[2] >= 250);
    }

    void unknownToolbarItem() {
        // Has to stand before the call that warns. It also makes the test fail if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg, "Unrecognized toolbar item identifier 'Bogus' requested, this may be a bug");
        QVERIFY(!ToolbarItems::itemForIdentifier(QStringLiteral("Bogus")));
        QCOMPARE(ToolbarItems::allowedItemIdentifiers().size(), 13);
    }

    void frameSavedAndRestored() {
        // Removes a frame left by an earlier run, so the one found below was written by this test.
        UserDefaults::standard().removeObject(EditWindowController::FrameAutosaveName);
        QRect saved;
        {
            EditWindowController controller;
            controller.showWindow();
            controller.window()->setGeometry(120, 90, 820, 560);
            // The window system may apply the geometry late and with changes, so the size to
            // compare with is read back from the window after a moment.
            QTest::qWait(10);
            saved = controller.window()->geometry();
            // Closed and then destroyed at the end of the block, so the second controller can know
            // the size only from the stored defaults.
            controller.close();
        }
        QVERIFY(!UserDefaults::standard().dataForKey(EditWindowController::FrameAutosaveName).isEmpty());
        EditWindowController again;
        // Just the size is compared, since a window system may choose the position itself.
        QCOMPARE(again.window()->geometry().size(), saved.size());
    }

    void lockWindowLeavesNothingBehind() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        MainWindowFixture::makeCategory(QStringLiteral("Home"));
        EditWindowController controller;
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        QAction* lock = controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarLockItemIdentifier"));
        QAction* remove =
            controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarRemoveDocumentItemIdentifier"));
        // Both items are on before the lock; otherwise finding them off afterwards would prove
        // nothing.
        QVERIFY(lock->isEnabled());
        QVERIFY(remove->isEnabled());
        controller.lockWindow();
        QCOMPARE(controller.currentScreen(), EditWindowController::Screen::Unlock);
        QVERIFY(controller.commands()->entriesToMove().isEmpty());
        // The rows before FirstCategory don't come from the database and stay. A row count equal
        // to that index means that Work and Home are gone.
        QCOMPARE(controller.content()->categoryModel()->rowCount(), int(CategoryListRows::FirstCategory));
        QVERIFY(!lock->isEnabled());
        QVERIFY(!remove->isEnabled());
    }

    // An attachment dropped on an entry that is only shown puts the window into editing, so
    // that moving to the next entry ends that edit: saved, session ended, nothing carried over.
    void droppedAttachmentEditsThroughTheWindow() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        MainWindowFixture::makeEntry(QStringLiteral("Mail"), work);
        EditWindowController controller;
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        // The window's own records, not those returned by makeEntry(), so the checks below see the
        // objects that the editor changes.
        const QList<DMEntryPtr> shown = controller.content()->entries();
        controller.selectEntry(shown.at(0));
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        QVERIFY(!controller.isEditing());

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("statement.png")));
        // The picture is written to disk because the drop hands over a file URL; save() takes the
        // format from the suffix of the name.
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(file.fileName()));
        // Tab 1 shows the attachments and tab 0 the fields.
        editor->selectTabViewItem(1);
        OLAttachmentDropDestinationView* drop = editor->attachmentsTab()->dropDestinationView();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file.fileName())});
        // Qt delivers a drop to a widget that has accepted the drag before it. The events are sent
        // by hand here, so the test keeps that order itself: enter, check that it is accepted,
        // then drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &dropped);
        QCOMPARE(shown.at(0)->attachments().size(), 1);
        QVERIFY(editor->isEditing());
        // The window has to know of an edit that began in the editor, since it is the window that
        // ends it when the selection moves.
        QVERIFY(controller.isEditing());

        // The next entry ends the edit: the window and the editor both leave editing.
        controller.selectEntry(shown.at(1));
        // The save may still be running when selectEntry() returns, so the test waits for the
        // blocking operation before it looks at the result.
        QTRY_VERIFY(!controller.content()->blockingOperation()->inProgress());
        QVERIFY(!controller.isEditing());
        QVERIFY(!editor->isEditing());
        QCOMPARE(editor->entry(), shown.at(1));
        // A count carried over from Bank would make the untouched Mail look changed.
        QCOMPARE(editor->numberOfChangesMade(), quint64(0));
        // Asks the table itself: the record in memory has the attachment whether or not it was
        // saved.
        QCOMPARE(
            DMSql::count(QStringLiteral("SELECT COUNT(*) FROM attachments WHERE entry_id = ?;"), {shown.at(0)->key()}),
            1);

        // The same again, then a lock: nothing of the edit survives it.
        controller.selectEntry(shown.at(0));
        editor->selectTabViewItem(1);
        // The file and the mime data live until the end of the test, so the same two events can be
        // sent again.
        QApplication::sendEvent(drop, &enter);
        QApplication::sendEvent(drop, &dropped);
        QVERIFY(controller.isEditing());
        // The lock sequence ends the window's edit, then locks the window.
        bool ended = false;
        // The edit may end later than this call returns, and the lock must not come before that,
        // so the completion sets a flag that the test waits for.
        controller.endEditingWithCompletion([&ended] { ended = true; });
        QTRY_VERIFY(ended);
        controller.lockWindow();
        QVERIFY(!controller.isEditing());
        QVERIFY(!editor->isEditing());
        QCOMPARE(editor->numberOfChangesMade(), quint64(0));
    }

    // Renaming the entry in the editor and ending the edit keeps the entry's row selected in
    // the entry list, at its new place in name order.
    void renamedEntryStaysSelected_data() {
        // The name can be edited with either tab shown, so the table has cases for tab 0, the
        // fields, and tab 1, the attachments. In the new order "Card 2" stays at row 1, "Zebra"
        // goes from 1 to 2 and "Aardvark" from 1 to 0.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("attachments, same place") << 1 << "Card 2" << QStringList{"Alpha", "Card 2", "Mail"};
        QTest::newRow("fields, same place") << 0 << "Card 2" << QStringList{"Alpha", "Card 2", "Mail"};
        QTest::newRow("attachments, moves down") << 1 << "Zebra" << QStringList{"Alpha", "Mail", "Zebra"};
        QTest::newRow("fields, moves up") << 0 << "Aardvark" << QStringList{"Aardvark", "Alpha", "Mail"};
    }
    void renamedEntryStaysSelected() {
        QFETCH(int, tab);
        QFETCH(QString, name);
        QFETCH(QStringList, order);
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("Alpha"), work);
        const DMEntryPtr card = MainWindowFixture::makeEntry(QStringLiteral("Card"), work);
        MainWindowFixture::addField(card, QStringLiteral("PIN"), QStringLiteral("1234"));
        MainWindowFixture::makeEntry(QStringLiteral("Mail"), work);
        EditWindowController controller;
        // The main window is the parent and deletes the bar. installMenus() puts its menus between
        // the first one and Help, as entryMenuCommands() checks.
        auto* bar = new QMenuBar(controller.mainWindow());
        bar->addMenu(QStringLiteral("Keyloft"));
        bar->addMenu(QStringLiteral("Help"));
        controller.installMenus(bar); // the Ctrl+E shortcut of Edit Entry
        QVERIFY(showActiveWithCategory(controller, work));
        EditWindowContent* content = controller.content();
        // The entries are in name order, so index 1 is Card, between Alpha and Mail.
        controller.selectEntry(content->entries().at(1));
        const DMEntryPtr shown = content->selectedEntry();
        QCOMPARE(shown->name(), QStringLiteral("Card"));
        auto* editor = qobject_cast<OLEntryViewController*>(content->detailPane()->entryEditor());
        QVERIFY(editor);
        // This command is a switch: it starts the edit here, and given again through its shortcut
        // it ends the edit below.
        controller.performCommand(QStringLiteral("editEntry"));
        editor->selectTabViewItem(tab);
        QTest::mouseClick(editor->nameField(), Qt::LeftButton);
        // Waits for the focus to arrive, so that the edit is ended with the cursor in the name
        // field, as it is for a user who has just typed.
        QTRY_COMPARE(QApplication::focusWidget(), editor->nameField());
        // With the old name selected, the first key replaces it; otherwise the new one would be
        // added to "Card".
        editor->nameField()->selectAll();
        QTest::keyClicks(editor->nameField(), name);

        // Ctrl+E as typed: Ctrl is down while the edit ends. QTest's own release of Ctrl does not
        // clear Qt's record of held keys here, so Ctrl is let go on the window; later cases
        // start with no key held.
        QTest::keyClick(editor->nameField(), Qt::Key_E, Qt::ControlModifier);
        QTest::keyRelease(controller.mainWindow(), Qt::Key_Control);
        QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
        QVERIFY(!editor->isEditing());
        QCoreApplication::processEvents(); // what the save queued
        QCOMPARE(entryNames(content->entries()), order);
        // Compares pointers: the same record has to stay selected, not a new one with the same
        // key.
        QCOMPARE(content->selectedEntry(), shown);
        // Exactly one row, at the index that the new name has in the expected order; a selection
        // left at the old row number would be on another entry when the name moves.
        QCOMPARE(content->selectedEntryRows(), QList<int>{int(order.indexOf(name))});
        QCOMPARE(editor->entry(), shown);
        // The record has the new name even without a save, so the database is asked directly.
        QCOMPARE(DMSql::scalar(QStringLiteral("SELECT name FROM entries WHERE id = ?;"), {card->key()}).toString(),
                 name);
    }

    // The Entry menu follows the window's rules and carries out its commands.
    void entryMenuCommands() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Bank"), work),
                                    QStringLiteral("Password"), QStringLiteral("s3cret"));
        MainWindowFixture::makeEntry(QStringLiteral("Mail"), work, DMEntry::EntryTypeEntry, true);
        EditWindowController controller;
        auto* bar = new QMenuBar(controller.mainWindow());
        bar->addMenu(QStringLiteral("Keyloft"));
        QMenu* help = bar->addMenu(QStringLiteral("Help"));
        controller.installMenus(bar);
        // The menus of the window go in after the first menu and before Help, in the order File,
        // Entry, View.
        QCOMPARE(bar->actions().at(1)->menu(), controller.fileMenu());
        QCOMPARE(bar->actions().at(2)->menu(), controller.entryMenu());
        QCOMPARE(bar->actions().at(3)->menu(), controller.viewMenu());
        QCOMPARE(bar->actions().at(4)->menu(), help);
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        // The window's own records of the two entries.
        const QList<DMEntryPtr> shown = controller.content()->entries();
        QCOMPARE(entryNames(shown), (QStringList{"Bank", "Mail"}));
        const DMEntryPtr bank = shown.at(0);
        const DMEntryPtr mail = shown.at(1);
        controller.selectEntry(bank);
        // The items take their state from the selection when they are validated, not while the
        // selection changes, so this comes before the states are read.
        controller.validateMenuItems();
        QAction* favorite = controller.menuAction(QStringLiteral("toggleFavoriteStatus"));
        QAction* addField = controller.menuAction(QStringLiteral("addFieldOrAttachment"));
        QAction* masked = controller.menuAction(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(favorite->isEnabled());
        QVERIFY(!favorite->isChecked());
        QVERIFY(!addField->isEnabled()); // not editing
        QVERIFY(!controller.menuAction(QStringLiteral("removeFieldOrAttachments"))->isEnabled());
        QCOMPARE(masked->text(), QStringLiteral("Show All Masked Fields"));

        // A mixed selection swaps each entry's mark.
        controller.content()->entriesView()->selectAll();
        // Bank starts without the mark and Mail with it. Setting both to one value would leave one
        // of them as it was, and one of the two checks would fail.
        controller.performMenuCommand(QStringLiteral("toggleFavoriteStatus"));
        QVERIFY(bank->isFavorite());
        QVERIFY(!mail->isFavorite());
        // The save ends after the command has returned, so the test waits until the record has no
        // unsaved change before it selects again.
        QTRY_VERIFY(!bank->isDirty());
        // Goes back from two selected entries to one, so that the editor shows Bank for the steps
        // that follow.
        controller.selectEntry(bank);

        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        QAction* maskingItem =
            controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarMaskingItemIdentifier"));
        // One state shows in three places: the editor's fields, the check mark of the toolbar item
        // and the text of the menu item. The menu and the toolbar command switch the same state,
        // so the second undoes the first.
        controller.performMenuCommand(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(editor->showProtectedFields());
        QVERIFY(maskingItem->isChecked());
        QCOMPARE(masked->text(), QStringLiteral("Hide All Masked Fields"));
        controller.performCommand(QStringLiteral("toggleAllMaskedFields")); // the toolbar item
        QVERIFY(!editor->showProtectedFields());
        QVERIFY(!maskingItem->isChecked());

        // Add Field is on while editing and adds a field to the entry being edited.
        controller.performCommand(QStringLiteral("editEntry"));
        QVERIFY(editor->isEditing());
        controller.validateMenuItems();
        QVERIFY(addField->isEnabled());
        // This is the window's own record, so the new field counts at once, before any save.
        const int before = int(bank->fields().size());
        controller.performMenuCommand(QStringLiteral("addFieldOrAttachment"));
        QCOMPARE(int(bank->fields().size()), before + 1);

        // The Generator item asks for the panel; a password chosen there replaces the
        // selected field's value.
        QSignalSpy generatorRequests(&controller, &EditWindowController::passwordGeneratorRequested);
        controller.performCommand(QStringLiteral("showGenerator"));
        QCOMPARE(generatorRequests.size(), 1);
        // A suggestion goes to the selected field, and adding a field may have moved the
        // selection, so the password row is selected explicitly.
        editor->fieldsView()->selectRow(0);
        controller.acceptPasswordSuggestion(QStringLiteral("chosen in the panel"));
        QCOMPARE(bank->fields().at(0)->value(), QStringLiteral("chosen in the panel"));

        controller.lockWindow();
        // Set by hand, so that the application counts as locked along with the window when the
        // menu is validated.
        app.locked = true;
        controller.validateMenuItems();
        for (QAction* item : controller.entryMenu()->actions())
            QVERIFY2(item->isSeparator() || !item->isEnabled(), qPrintable(item->objectName()));
    }

    // The masking toolbar item asks the entry editor: off while no entry is shown.
    void maskingItemFollowsTheEntryEditor() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto empty = MainWindowFixture::makeCategory(QStringLiteral("Empty"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Bank"), work),
                                    QStringLiteral("Password"), QStringLiteral("s3cret"));
        EditWindowController controller;
        controller.showWindow();
        // An exposed window is enough here: the test sends commands and types nothing, so the
        // window need not be active.
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();
        controller.reloadData();
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        QAction* masking = controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarMaskingItemIdentifier"));
        QVERIFY(masking);
        controller.selectCategory(work);
        controller.selectEntry(controller.content()->entries().at(0));
        QVERIFY(masking->isEnabled());
        controller.performCommand(QStringLiteral("editEntry"));
        QVERIFY(editor->isEditing());
        QVERIFY(masking->isEnabled()); // for viewing and editing alike
        controller.performCommand(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(editor->showProtectedFields());
        controller.performCommand(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(!editor->showProtectedFields());
        // The same command that began the edit ends it; the wait covers a save that takes longer
        // than the call.
        controller.performCommand(QStringLiteral("editEntry"));
        QTRY_VERIFY(!editor->isEditing());

        controller.selectCategory(empty);
        QVERIFY(!masking->isEnabled());
        // A command given by name does not pass through the disabled action, so the window has to
        // refuse it on its own while no entry is shown.
        controller.performCommand(QStringLiteral("toggleAllMaskedFields"));
        QVERIFY(!editor->showProtectedFields());
    }

    // Ending an edit while a field is being typed in leaves the keyboard focus on the editor's
    // default view of the shown tab, also once the table has been rebuilt after the save.
    void endOfEditingFocusesTheShownTab_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("fields, typing a PIN") << 0;
        QTest::newRow("attachments, typing the name") << 1;
    }
    void endOfEditingFocusesTheShownTab() {
        QFETCH(int, tab);
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const DMEntryPtr card = MainWindowFixture::makeEntry(QStringLiteral("Card"), work);
        MainWindowFixture::addField(card, QStringLiteral("Username"), QStringLiteral("ann"));
        MainWindowFixture::addField(card, QStringLiteral("PIN"), QStringLiteral("1234"));
        EditWindowController controller;
        QVERIFY(showActiveWithCategory(controller, work));
        controller.selectEntry(card);
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        editor->selectTabViewItem(tab);
        controller.performCommand(QStringLiteral("editEntry"));
        QVERIFY(editor->isEditing());
        // The name field is typed in while the attachments are shown; with the fields shown it is
        // the value cell of the PIN.
        QLineEdit* typedIn = editor->nameField();
        if (tab == 0) {
            // The PIN was added after the user name, so it is at row 1.
            auto* pin = qobject_cast<OLFieldValueCellView*>(editor->cellAt(1, OLFieldsTableView::ValueColumn));
            QVERIFY(pin);
            typedIn = pin->textField();
        }
        QTest::mouseClick(typedIn, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), typedIn);
        // End puts the cursor behind the text, so the 5 is appended: "1234" becomes "12345", or
        // "Card" becomes "Card5".
        QTest::keyClick(typedIn, Qt::Key_End);
        QTest::keyClick(typedIn, Qt::Key_5);

        // Given as a command and not by a click, so no button takes the focus first and the edit
        // ends while the field still has it.
        controller.performCommand(QStringLiteral("editEntry"));
        QVERIFY(!editor->isEditing());
        // The two views have different types, so both are cast to QWidget to give the conditional
        // one type.
        QWidget* expected = tab == 0 ? static_cast<QWidget*>(editor->fieldsView())
                                     : static_cast<QWidget*>(editor->attachmentsTab()->shownView());
        // Checked here and again after the queued reload: a rebuilt table could lose a focus that
        // was right at first.
        QCOMPARE(QApplication::focusWidget(), expected);
        QCoreApplication::processEvents(); // the reload queued by the save
        QCOMPARE(QApplication::focusWidget(), expected);
        // A fresh record read from the database shows what was saved. In the attachments case the
        // name was typed in, so the PIN must still be 1234.
        const DMEntryPtr stored = DMEntry::entryWithKey(card->key());
        stored->load();
        QCOMPARE(stored->fields().at(1)->value(), tab == 0 ? QStringLiteral("12345") : QStringLiteral("1234"));
    }

    // Review Password is offered for a password with a value only and opens the editor's review of it.
    void reviewPasswordFromTheEntryMenu() {
        MainWindowFixture db;
        RecordingAutolock app;
        // The defaults are shared by the whole process, so the key is removed again at the end of
        // the test.
        UserDefaults::standard().setBool(MVPasswordReviewConfirmUsePromptKey, true); // no breach prompt
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const DMEntryPtr stored = MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        MainWindowFixture::addField(stored, QStringLiteral("User"), QStringLiteral("ada"));
        // One password with a value and one without cover both sides of the rule; the user name
        // above is the field that is no password.
        for (const QString& value : {QStringLiteral("hunter2"), QString()}) {
            auto password = DMFieldPtr::create(
                DMType::findOrCreateTypeWithName(QStringLiteral("Password"), DMModePasswordMode, true));
            password->setValue(value);
            stored->addFieldObject(password);
        }
        stored->save();
        EditWindowController controller;
        auto* bar = new QMenuBar(controller.mainWindow());
        bar->addMenu(QStringLiteral("Keyloft"));
        controller.installMenus(bar);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        controller.selectEntry(controller.content()->entries().at(0));
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        QAction* review = controller.menuAction(QStringLiteral("reviewPassword"));
        QVERIFY(review);
        // Looks for the field by kind and value, so the test does not depend on the row order. A
        // row without a field gives null and is passed over. The three fields differ in kind or
        // value, so at most one row matches; without a match the selection stays as it was. The
        // menu is validated at the end, so its items are ready to be read.
        const auto selectFieldWith = [&](bool isPassword, const QString& value) {
            for (int row = 0; row < editor->fieldsModel()->rowCount(); ++row) {
                const DMFieldPtr field = editor->fieldsModel()->fieldAtRow(row);
                if (field && field->isPassword() == isPassword && field->value() == value)
                    editor->fieldsView()->selectRow(row);
            }
            controller.validateMenuItems();
        };
        selectFieldWith(false, QStringLiteral("ada"));
        QVERIFY(!review->isEnabled());
        QVERIFY(!review->isVisible());
        selectFieldWith(true, QString());
        // A password without a value turns the item off too: being a password is not enough.
        QVERIFY(!review->isEnabled());
        selectFieldWith(true, QStringLiteral("hunter2"));
        QVERIFY(review->isEnabled());
        QVERIFY(review->isVisible());
        controller.performMenuCommand(QStringLiteral("reviewPassword"));
        // The window may appear after the command has returned, so the test waits for it to exist
        // and to be visible before closing it.
        QTRY_VERIFY(editor->passwordReviewWindow() && editor->passwordReviewWindow()->isVisible());
        editor->passwordReviewWindow()->close();

        // A locked window offers no review.
        controller.lockWindow();
        app.locked = true;
        controller.validateMenuItems();
        QVERIFY(!review->isEnabled());
        UserDefaults::standard().removeObject(MVPasswordReviewConfirmUsePromptKey);
    }

    // Magnify shows the clicked or selected field's value in clear; Show Entry Info shows the
    // selected entry and follows the selection.
    void magnifyAndEntryInfo() {
        MainWindowFixture db;
        RecordingAutolock app;
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const DMEntryPtr stored = MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        MainWindowFixture::addField(stored, QStringLiteral("User"), QStringLiteral("ada"));
        MainWindowFixture::addField(stored, QStringLiteral("Empty"), QString());
        // The type carries the PIN mode, which makes the editor mask the value; the later step
        // that shows it in clear depends on that.
        auto masked = DMFieldPtr::create(DMType::findOrCreateTypeWithName(QStringLiteral("PIN"), DMModePINMode, true));
        masked->setValue(QStringLiteral("4711"));
        stored->addFieldObject(masked);
        stored->save();
        MainWindowFixture::makeEntry(QStringLiteral("Mail"), work);
        EditWindowController controller;
        auto* bar = new QMenuBar(controller.mainWindow());
        bar->addMenu(QStringLiteral("Keyloft"));
        controller.installMenus(bar);
        controller.showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        const DMEntryPtr bank = controller.content()->entries().at(0);
        controller.selectEntry(bank);
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        // Finds the row of a field by its label. The result is -1 if there is none, and rows
        // without a field or a type are passed over.
        const auto rowOf = [&](const QString& label) {
            for (int row = 0; row < editor->fieldsModel()->rowCount(); ++row) {
                const DMFieldPtr field = editor->fieldsModel()->fieldAtRow(row);
                if (field && field->type() && field->type()->name() == label)
                    return row;
            }
            return -1;
        };
        QAction* magnify = controller.menuAction(QStringLiteral("showQuickLook"));

        // An empty value hides the item; the clicked row wins over the selection.
        editor->fieldsView()->selectRow(rowOf(QStringLiteral("Empty")));
        controller.validateMenuItems();
        QVERIFY(!magnify->isVisible());
        QVERIFY(!magnify->isEnabled());
        editor->fieldsView()->setClickedRow(rowOf(QStringLiteral("User")));
        controller.validateMenuItems();
        QVERIFY(magnify->isVisible());
        QCOMPARE(magnify->text(), QStringLiteral("Magnify User"));
        // With -1 no row counts as clicked, and the selection decides again.
        editor->fieldsView()->setClickedRow(-1);
        editor->fieldsView()->selectRow(rowOf(QStringLiteral("PIN")));
        controller.validateMenuItems();
        QCOMPARE(magnify->text(), QStringLiteral("Magnify PIN"));
        // The value has to be masked in the editor, or seeing it in clear in the other window
        // would show nothing.
        QVERIFY(editor->isShownMasked(editor->selectedField().data()));

        // The masked value shows in clear; Escape closes the window.
        controller.performMenuCommand(QStringLiteral("showQuickLook"));
        OLQuickLookWindowController* first = controller.quickLookWindowController();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first->window()));
        // The window is titled with the field's label, so the value stays out of the title.
        QCOMPARE(first->window()->windowTitle(), QStringLiteral("PIN"));
        auto* cell = qobject_cast<OLFieldValueCellView*>(first->cellView());
        QVERIFY(cell);
        QVERIFY(cell->textField()->isVisible());
        QCOMPARE(cell->textField()->text(), QStringLiteral("4711"));
        QTest::keyClick(first->window(), Qt::Key_Escape);
        QVERIFY(!first->window()->isVisible());

        // The next command makes a new window, which closes when another window is activated.
        controller.performMenuCommand(QStringLiteral("showQuickLook"));
        OLQuickLookWindowController* second = controller.quickLookWindowController();
        QVERIFY(second && second != first);
        QVERIFY(QTest::qWaitForWindowExposed(second->window()));
        // The window closes when it stops being the active one, so it has to be active first;
        // without this wait the next line might take nothing from it.
        QTRY_VERIFY(second->window()->isActiveWindow());
        controller.window()->activateWindow();
        QTRY_VERIFY(!second->window()->isVisible());

        // The information panel shows the selected entry and follows the selection.
        controller.performMenuCommand(QStringLiteral("showEntryInfoWindow"));
        MVEntryInfoPanelController* panel = controller.entryInfoPanelController();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        // Compares pointers: the panel shows the window's own record of the entry.
        QCOMPARE(panel->entry(), bank);
        QCOMPARE(panel->nameField()->text(), QStringLiteral("Bank"));
        QCOMPARE(panel->GUIDField()->text(), bank->key());
        QVERIFY(!panel->createdField()->text().isEmpty());
        QVERIFY(!panel->updatedField()->text().isEmpty());
        // The picture is for looking at; the test does not compare it with another.
        TestSupport::saveScreenshot(panel, QStringLiteral("entry-info.png"));
        const DMEntryPtr mail = controller.content()->entries().at(1);
        // No command is given after this: the open panel has to take over the new entry from the
        // change of selection.
        controller.selectEntry(mail);
        QCOMPARE(panel->nameField()->text(), QStringLiteral("Mail"));
        controller.content()->entriesView()->clearSelection();
        // The cleared selection may reach the panel a little later, so the test waits for the
        // entry to go before it reads the fields.
        QTRY_VERIFY(!panel->entry());
        QVERIFY(panel->nameField()->text().isEmpty());
        controller.validateMenuItems();
        QVERIFY(!controller.menuAction(QStringLiteral("showEntryInfoWindow"))->isEnabled());

        // The lock closes both: nothing of the database stays on screen behind the unlock form.
        controller.selectEntry(bank);
        editor->fieldsView()->selectRow(rowOf(QStringLiteral("PIN")));
        controller.validateMenuItems();
        controller.performMenuCommand(QStringLiteral("showQuickLook"));
        QVERIFY(controller.quickLookWindowController());
        QVERIFY(panel->isVisible());
        controller.lockWindow();
        // The controller has let go of the magnify window by the time lockWindow() returns, while
        // the panel is given a moment to disappear.
        QVERIFY(!controller.quickLookWindowController());
        QTRY_VERIFY(!panel->isVisible());
    }
};

// Made without a parent, so the caller has to delete it.
QObject* createWindowTests() {
    return new WindowTests;
}

#include "tst_window.moc"
