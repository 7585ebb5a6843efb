/*
 * Drives the main window's entry, category and label commands against a test database, then checks
 * both the stored rows and what the window shows. Most tests make records through the fixture,
 * call reloadData(), select a row, run a command and compare SQL results with the content's lists.
 * Answers to prompts are queued before the command that asks, because the scripted prompts reply
 * without a user. Work that finishes in the event loop is awaited with the QTRY_ macros. The two
 * menu and toolbar validation tests stand apart: they fill a plain state struct by hand and ask
 * the validators about it.
 */
#include "support/ScriptedPrompts.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EntryCommands.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "mainwindow/MainWindowValidation.h"
#include "editor/OLEditCategorySheetController.h"
#include "controls/OLTableView.h"
#include "editor/OLTypesSheetController.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Reads the names from the database itself, so a test sees what was written and not what the
// window holds in memory. Sorting in SQL makes the result independent of insertion order. The
// table name is pasted into the statement, since SQL cannot bind a table name as a parameter, so
// pass only fixed names from the tests.
QStringList storedNames(const QString& table) {
    QStringList out;
    for (const SqlRow& row : DMSql::rows(QStringLiteral("SELECT name FROM %1 ORDER BY name;").arg(table)))
        out.append(row.value(QStringLiteral("name")).toString());
    return out;
}
} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each data row,
// so records made in one test do not reach the next. The private slots are the tests, apart from
// init(), cleanup() and the _data function, which Qt Test treats specially by name.
class CommandTests : public QObject {
    Q_OBJECT
private:
    // Made first and reset last, so the database outlives the content and commands that work on
    // it.
    std::unique_ptr<MainWindowFixture> db;
    std::unique_ptr<EditWindowContent> content;
    // Built on a raw pointer to the content, so it has to be reset before the content is.
    std::unique_ptr<EntryCommands> commands;
    // Prompts is given a raw pointer to this object. It is not reset in cleanup(); the next init()
    // replaces it, by which time Prompts no longer points to it.
    std::unique_ptr<ScriptedPrompts> answerer;
    // Lives as long as the test object, not one test, so its counters carry over from earlier
    // tests. Compare differences, not absolute values.
    RecordingAutolock app;

private slots:
    void init() {
        db = std::make_unique<MainWindowFixture>();
        content = std::make_unique<EditWindowContent>();
        commands = std::make_unique<EntryCommands>(content.get());
        answerer = std::make_unique<ScriptedPrompts>();
        Prompts::install(answerer.get());
    }
    // Uninstalls the prompts first, so nothing can be asked through the old answerer during
    // teardown, then undoes init() in reverse order: commands, content, database.
    void cleanup() {
        Prompts::install(nullptr);
        commands.reset();
        content.reset();
        db.reset();
    }

    // Each row names a validator (kind), an action, a situation and the expected answer. The
    // situation is a small code that validation() takes apart by whole text, by prefix and by
    // suffix, so "entry two categories" means a selected entry (prefix) and two categories
    // (suffix). Check a new situation against all those matches before adding it. Bare string
    // literals fit the QString columns because Qt Test stores them as QString.
    void validation_data() {
        QTest::addColumn<QString>("kind"); // toolbar, pasteboard, menu, interface
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("enabled");
        const QStringList toolbarActions = {"lockApplication", "delete",        "addEntry",     "addNote",
                                            "addCategory",     "showGenerator", "searchEntries"};
        // A lock or a running operation must disable all of these whatever else holds, so the rows
        // are generated: 7 actions times 2 situations gives 14 rows.
        for (const QString& action : toolbarActions) {
            QTest::addRow("locked %s", qPrintable(action)) << "toolbar" << action << "locked" << false;
            QTest::addRow("blocking %s", qPrintable(action)) << "toolbar" << action << "blocking" << false;
        }
        for (const char* action : {"copy", "paste"}) {
            QTest::addRow("locked %s", action) << "pasteboard" << action << "locked" << false;
            QTest::addRow("blocking %s", action) << "pasteboard" << action << "blocking" << false;
        }
        // Menu items and other interface items go through separate validators, so each action is
        // tried with both. Export is refused here too, although it is allowed when another window
        // is in front.
        for (const char* action : {"addEntry", "removeCategory", "editEntry", "toggleFavoriteStatus", "showExport"}) {
            QTest::addRow("menu blocking %s", action) << "menu" << action << "blocking" << false;
            QTest::addRow("interface blocking %s", action) << "interface" << action << "blocking" << false;
        }
        QTest::newRow("unlocked lockApplication") << "toolbar"
                                                  << "lockApplication"
                                                  << "entry" << true;
        // The toolbar's delete also serves categories. This row and the next differ in the
        // selected row: 5 is a category, 1 is a fixed row that cannot be deleted.
        QTest::newRow("delete with a category row only") << "toolbar"
                                                         << "delete"
                                                         << "category" << true;
        QTest::newRow("delete with a fixed row only") << "toolbar"
                                                      << "delete"
                                                      << "fixed row" << false;
        QTest::newRow("delete with an entry") << "toolbar"
                                              << "delete"
                                              << "entry" << true;
        // An entry counts as selected here as well, so the row shows that focus in the fields
        // table decides: without a selected field, copy does not fall back to the entry.
        QTest::newRow("copy, fields table focused, no field") << "pasteboard"
                                                              << "copy"
                                                              << "fields focused" << false;
        QTest::newRow("copy with selected fields") << "pasteboard"
                                                   << "copy"
                                                   << "fields selected" << true;
        QTest::newRow("copy with an entry") << "pasteboard"
                                            << "copy"
                                            << "entry" << true;
        QTest::newRow("copy with a category") << "pasteboard"
                                              << "copy"
                                              << "category" << true;
        QTest::newRow("copy with a fixed row") << "pasteboard"
                                               << "copy"
                                               << "fixed row" << false;
        QTest::newRow("paste, empty pasteboard") << "pasteboard"
                                                 << "paste"
                                                 << "entry" << false;
        QTest::newRow("paste") << "pasteboard"
                               << "paste"
                               << "pasteboard" << true;
        // Differs from the row above only in the sync flag, so the refusal comes from the sync and
        // not from an empty pasteboard.
        QTest::newRow("paste during sync") << "pasteboard"
                                           << "paste"
                                           << "sync pasteboard" << false;
        QTest::newRow("menu, locked") << "menu"
                                      << "addEntry"
                                      << "locked" << false;
        QTest::newRow("menu, other window in front") << "menu"
                                                     << "addEntry"
                                                     << "behind" << false;
        // Same situation as the row above with the opposite answer: exporting does not depend on
        // the main window being in front, while adding an entry does.
        QTest::newRow("menu export, other window in front") << "menu"
                                                            << "showExport"
                                                            << "behind" << true;
        QTest::newRow("menu during sync, refused") << "menu"
                                                   << "addEntry"
                                                   << "sync" << false;
        QTest::newRow("menu during sync, accepted") << "menu"
                                                    << "addEntry"
                                                    << "sync accepted" << true;
        QTest::newRow("menu remove category, fixed row") << "menu"
                                                         << "removeCategory"
                                                         << "fixed row" << false;
        QTest::newRow("menu remove category") << "menu"
                                              << "removeCategory"
                                              << "category" << true;
        // Moving needs somewhere to move to. With one category there is no other target, so the
        // item is off; the next row adds a second category and turns it on.
        QTest::newRow("menu move, one category") << "menu"
                                                 << "moveEntries"
                                                 << "entry" << false;
        QTest::newRow("menu move, two categories") << "menu"
                                                   << "moveEntries"
                                                   << "entry two categories" << true;
        QTest::newRow("menu add image") << "menu"
                                        << "addImage"
                                        << "entry" << false;
        QTest::newRow("menu magnify a value") << "menu"
                                              << "showQuickLook"
                                              << "entry magnifiable" << true;
        QTest::newRow("menu magnify, note or empty value") << "menu"
                                                           << "showQuickLook"
                                                           << "entry" << false;
        QTest::newRow("menu magnify without an entry") << "menu"
                                                       << "showQuickLook"
                                                       << "category magnifiable" << false;
        QTest::newRow("menu magnify, other window in front") << "menu"
                                                             << "showQuickLook"
                                                             << "behind magnifiable" << false;
        QTest::newRow("menu entry info") << "menu"
                                         << "showEntryInfoWindow"
                                         << "entry" << true;
        QTest::newRow("menu entry info without an entry") << "menu"
                                                          << "showEntryInfoWindow"
                                                          << "category" << false;
        QTest::newRow("interface edit entry without one") << "interface"
                                                          << "editEntry"
                                                          << "category" << false;
        // Editing needs an entry, but removing is also enabled for a selected category, in line
        // with the toolbar's delete.
        QTest::newRow("interface remove entry without one") << "interface"
                                                            << "removeEntry"
                                                            << "category" << true;
    }
    // Builds the state from the situation text and passes it to the validator for the row's kind.
    // Some flags match the whole text, others a prefix or suffix, which lets one text set several.
    // For "sync pasteboard" the prefix sets syncBlocksDatabase and the suffix sets
    // pasteboardHasContent, while actionValidDuringSync stays false because it needs exactly "sync
    // accepted".
    void validation() {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, situation);
        QFETCH(bool, enabled);
        MainWindowState s;
        s.locked = situation == QLatin1String("locked");
        s.blocking = situation == QLatin1String("blocking");
        s.mainWindowFrontmost = !situation.startsWith(QLatin1String("behind"));
        s.syncBlocksDatabase = situation.startsWith(QLatin1String("sync"));
        s.actionValidDuringSync = situation == QLatin1String("sync accepted");
        s.pasteboardHasContent = situation.endsWith(QLatin1String("pasteboard"));
        // Row 5 is the first real category in the list; the rows before it are fixed ones. Any
        // situation other than exactly "category" gets fixed row 1.
        s.selectedCategoryRow = situation == QLatin1String("category") ? 5 : 1;
        s.onlyCategoryRowsSelected = s.selectedCategoryRow >= 5;
        s.entryRowSelected = situation.startsWith(QLatin1String("entry"));
        // -1 stands for no selected entry.
        s.selectedEntryType = s.entryRowSelected ? 0 : -1;
        s.targetEntryCount = s.entryRowSelected ? 1 : 0;
        s.categoryCount = situation.endsWith(QLatin1String("two categories")) ? 2 : 1;
        s.fieldsTableFocused = situation.startsWith(QLatin1String("fields"));
        s.hasSelectedFields = situation == QLatin1String("fields selected");
        s.magnifiableField = situation.endsWith(QLatin1String("magnifiable"));
        // Fields are shown for a selected entry, so the fields situations imply one. This runs
        // after the type and count were worked out, so those keep -1 and 0 in these situations.
        if (s.fieldsTableFocused)
            s.entryRowSelected = true;
        // The last branch takes "interface" and also any kind not listed above it, so a misspelt
        // kind ends up there without a message.
        bool result = false;
        if (kind == QLatin1String("toolbar"))
            result = MainWindowValidation::validateToolbarItem(action, s);
        else if (kind == QLatin1String("pasteboard"))
            result = MainWindowValidation::validatePasteboardToolbarItem(action, s);
        else if (kind == QLatin1String("menu"))
            result = MainWindowValidation::validateMenuItem(action, s).enabled;
        else
            result = MainWindowValidation::validateUserInterfaceItem(action, s);
        QCOMPARE(result, enabled);
    }

    // The check mark compares the favourites among the target entries with their total: 0 of 2 is
    // unchecked, 1 of 2 is partially checked and 2 of 2 is checked.
    void favoriteToggleMark() {
        MainWindowState s;
        s.entryRowSelected = true;
        s.targetEntryCount = 2;
        QCOMPARE(MainWindowValidation::validateMenuItem(QStringLiteral("toggleFavoriteStatus"), s).state,
                 Qt::Unchecked);
        s.targetFavoriteCount = 1;
        QCOMPARE(MainWindowValidation::validateMenuItem(QStringLiteral("toggleFavoriteStatus"), s).state,
                 Qt::PartiallyChecked);
        s.targetFavoriteCount = 2;
        QCOMPARE(MainWindowValidation::validateMenuItem(QStringLiteral("toggleFavoriteStatus"), s).state, Qt::Checked);
    }

    // Changing an entry on show saves it at once, without an explicit save call. The test proves
    // this through the cleared dirty flag, the stored name and the number of ended sessions.
    void dirtyEntryIsSavedOnce() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        content->reloadData();
        content->selectCategoryRow(5);
        // Selecting the category also selects its entry, so none has to be picked by hand. The
        // test edits this object, the one the window shows, and not the one returned by
        // makeEntry().
        const DMEntryPtr shown = content->selectedEntry();
        // Makes the save end the database session, which turns db->session.ends into a counter of
        // saves for this entry. The count is taken just before the change, so earlier work does
        // not matter.
        shown->setEndSessionWhenSaving(true);
        const int ends = db->session.ends;
        shown->setName(QStringLiteral("webmail"));
        QVERIFY(!shown->isDirty());
        QCOMPARE(db->session.ends - ends, 1);
        QCOMPARE(storedNames(QStringLiteral("entries")), QStringList{"webmail"});

        // A change made with observation off is neither saved nor re-sorted.
        shown->updateAttribute(QStringLiteral("is_favorite"), true, false);
        QCOMPARE(db->session.ends - ends, 1);
    }

    // An entry has to belong to a category. With none stored and a fixed row selected, addEntry()
    // first makes "New Category", files the entry there and moves the selection to both.
    void newEntryWithoutCategoriesMakesOne() {
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        commands->addEntry();
        QCOMPARE(storedNames(QStringLiteral("categories")), QStringList{"New Category"});
        QCOMPARE(content->selectedCategory()->name(), QStringLiteral("New Category"));
        QCOMPARE(entryNames(content->entries()), QStringList{"New Entry"});
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("New Entry"));
        // Editing starts from the event loop, after addEntry() has returned, so it has to be
        // awaited.
        QTRY_VERIFY(content->isEditing());
    }

    // From a fixed row the target category is not known. With one category it is used directly;
    // with two or more, as the second part shows, the user has to choose. From the Journal the
    // choice files the note but does not move the selection.
    void newEntryChoosesItsCategory() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        commands->addEntry(); // one category: used without asking
        QVERIFY(answerer->offeredChoices().isEmpty());
        QCOMPARE(content->selectedCategory()->key(), work->key());

        MainWindowFixture::makeCategory(QStringLiteral("Home"));
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        // The answer is an index into the offered list, which is in name order and not creation
        // order: 0 is Home, 1 is Work.
        answerer->addChoice(1);
        commands->addEntry(); // two: the sheet asks
        // The inner parentheses keep the comma between the names from splitting the macro's
        // arguments.
        QCOMPARE(answerer->offeredChoices(), QList<QStringList>{(QStringList{"Home", "Work"})});
        QCOMPARE(content->selectedCategory()->key(), work->key());
        // Two entries: the one filed without asking and the one filed through the choice.
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries WHERE category_id = ?;"), {work->key()}), 2);

        // A note made from the Journal stays in the Journal.
        content->selectCategoryRow(CategoryListRows::Journal);
        // Files the note under Home, which shows that the selected row does not follow the
        // category here as it does from Favorites.
        answerer->addChoice(0);
        commands->addNote();
        QCOMPARE(content->selectedCategoryRow(), int(CategoryListRows::Journal));
        QCOMPARE(content->selectedEntry()->type(), int(DMEntry::EntryTypeNote));
        // The Journal lists the note alone; the two entries made above under Work do not appear.
        QCOMPARE(content->entries().size(), 1);
    }

    // The real sheet answers by position: of two categories named alike, the second is filed into.
    void categorySheetChoosesByPosition() {
        MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto second = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        // Removes the scripted prompts so that the command opens its real dialog.
        Prompts::install(nullptr);
        // Looks the sheet up afresh on each call and gives null when none is visible. Do not keep
        // the pointer across a close: the second addEntry() may show a different dialog object.
        const auto openSheet = [] {
            QInputDialog* dialog = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("SelectCategorySheet") && widget->isVisible())
                    dialog = qobject_cast<QInputDialog*>(widget);
            return dialog;
        };
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        commands->addEntry();
        // addEntry() returns while the sheet is still open, so the test can go on and send keys to
        // it. The entry is added later, once the choice is made.
        QInputDialog* dialog = openSheet();
        QVERIFY(dialog);
        QCOMPARE(dialog->labelText(), QStringLiteral("Choose a category:"));
        auto* list = dialog->findChild<QComboBox*>();
        QVERIFY(list);
        list->setFocus();
        // Moves from index 0 to 1. Both items read "Work", so only the position, and later the
        // category key, can tell them apart.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(
            DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries WHERE category_id = ?;"), {second->key()}), 1);

        // Escape closes the sheet without a choice: nothing is added.
        content->selectCategoryRow(CategoryListRows::Favorites);
        commands->addEntry();
        QTRY_VERIFY(openSheet());
        QTest::keyClick(openSheet()->findChild<QComboBox*>(), Qt::Key_Escape);
        QTRY_VERIFY(!openSheet());
        // Lets the event loop run a little, so an entry added late by mistake would be there to
        // count. Checking at once could pass too early.
        QTest::qWait(20);
        // The one entry is from the first half of the test.
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries;")), 1);
    }

    // A move left open at a lock never turns a later New Entry into a move.
    void staleMoveListIsDropped() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto home = MainWindowFixture::makeCategory(QStringLiteral("Home"));
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        content->reloadData();
        content->selectCategory(work);
        // Leaves the category question unanswered, so moveEntries() returns with its list of
        // entries still pending, as when a lock interrupts the sheet.
        answerer->setHoldChoice(true);
        commands->moveEntries();
        QCOMPARE(commands->entriesToMove().size(), 1);
        content->lockWindow();
        commands->clearEntriesToMove();
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        answerer->setHoldChoice(false);
        answerer->addChoice(0); // Home
        commands->addEntry();
        // This count tells the two outcomes apart. A new entry leaves "mail" in Work, giving 1 and
        // 1. Had the old list been used, "mail" would have moved and the counts would be 0 for
        // Work and 1 for Home.
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries WHERE category_id = ?;"), {work->key()}), 1);
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries WHERE category_id = ?;"), {home->key()}), 1);
    }

    void deleteTwoEntriesAfterTheAlert() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        for (const char* name : {"a", "b", "c"})
            MainWindowFixture::makeEntry(QString::fromLatin1(name), work);
        content->reloadData();
        content->selectCategoryRow(5);
        // Row 0 is already selected by the category change. Select without a clear flag adds row 1
        // to it, and Rows extends the selection over all columns.
        content->entriesView()->selectionModel()->select(content->entryModel()->index(1, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(content->selectedEntryRows(), (QList<int>{0, 1}));

        answerer->addAnswer(0); // Cancel
        commands->removeEntry();
        // The alert is answered from the event loop, after removeEntry() has returned. Waiting for
        // its title makes sure the Cancel was really given before the entries are checked.
        QTRY_COMPARE(answerer->answeredTitles().size(), 1);
        QCOMPARE(answerer->answeredTitles().first(),
                 QStringLiteral("Are you sure you want to delete the selected entries?"));
        // Gives a wrongly started deletion time to show up in the database.
        QTest::qWait(20);
        QCOMPARE(storedNames(QStringLiteral("entries")), (QStringList{"a", "b", "c"}));

        // Counted from here to show that both deletions share one session end: the difference is
        // 1, not 2.
        const int ends = db->session.ends;
        answerer->addAnswer(1); // Delete Entries
        commands->removeEntry();
        QTRY_COMPARE(storedNames(QStringLiteral("entries")), QStringList{"c"});
        // The window's list is awaited separately, as it may be updated after the rows are gone
        // from the database.
        QTRY_COMPARE(entryNames(content->entries()), QStringList{"c"});
        QCOMPARE(db->session.ends - ends, 1);
        QVERIFY(!content->blockingOperation()->inProgress());
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("c"));
    }

    // Deleting a category takes its entries with it and leaves those of other categories alone.
    // Home is row 5 and Work row 6 at first; once Home is gone, Work moves up to row 5 and the
    // selection lands on it.
    void deleteCategoryWithEntries() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto home = MainWindowFixture::makeCategory(QStringLiteral("Home"));
        MainWindowFixture::makeEntry(QStringLiteral("door"), home);
        MainWindowFixture::makeEntry(QStringLiteral("key"), home);
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        content->reloadData();
        content->selectCategory(home); // row 5
        const int ends = db->session.ends;
        answerer->addAnswer(1);
        commands->removeCategory();
        QTRY_COMPARE(storedNames(QStringLiteral("categories")), QStringList{"Work"});
        QCOMPARE(storedNames(QStringLiteral("entries")), QStringList{"mail"});
        QTRY_COMPARE(content->categories().size(), 1);
        QCOMPARE(answerer->answeredTitles(), QStringList{"Are you sure you want to delete the 'Home' category?"});
        // The category and its two entries are three records, yet the session ends once.
        QCOMPARE(db->session.ends - ends, 1);
        QCOMPARE(content->selectedCategoryRow(), 5);
        QCOMPARE(content->selectedCategory()->name(), QStringLiteral("Work"));
    }

    // A record the database refuses to delete is reported and stays in the list.
    void failedDeleteIsReported() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("gone"), work);
        MainWindowFixture::makeEntry(QStringLiteral("stuck"), work);
        // Makes the database itself refuse one deletion: the trigger aborts the statement for the
        // row named "stuck" and lets others through.
        DMSql::exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON entries WHEN old.name = 'stuck' "
                                   "BEGIN SELECT RAISE(ABORT, 'kept'); END;"));
        content->reloadData();
        content->selectCategoryRow(5);
        QSignalSpy finished(commands.get(), &EntryCommands::deletionFinished);
        // One call covers one message, so the two "kept" warnings need two calls. Qt Test also
        // fails the test if an announced message does not arrive, so the number of calls must
        // match the number of warnings.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*kept.*")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*kept.*")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not delete a record.*")));
        // Called directly with the entry rows, which skips the confirmation alert. Row 0 is "gone"
        // and row 1 is "stuck", in name order.
        commands->performRemoveEntries({0, 1});
        QTRY_COMPARE(finished.size(), 1);
        // Two rows were given, one was deleted and one refused, so both reported counts are 1.
        QCOMPARE(finished.first().at(0).toInt(), 1);
        QCOMPARE(finished.first().at(1).toInt(), 1);
        QCOMPARE(entryNames(content->entries()), QStringList{"stuck"});
        QTRY_VERIFY(answerer->answeredTitles().contains(QStringLiteral("Some items could not be deleted.")));
    }

    // No transaction spans the sheet: a Cancel writes nothing and undoes nothing.
    void cancelledNewCategoryLeavesTheDatabase() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        content->reloadData();
        content->selectCategory(work);
        // Baseline for the checks below: an unchanged total proves that nothing was written, even
        // something that would leave the same names behind.
        const int changes = db->totalChanges();
        OLEditCategorySheetController* sheet = commands->editCategorySheetController();
        commands->addCategory();
        QTRY_VERIFY(sheet->window()->isVisible());
        QCOMPARE(sheet->editingMode(), int(OLEditCategorySheetController::CreateMode));
        QCOMPARE(sheet->dismissButton()->text(), QStringLiteral("Create Category"));
        sheet->nameField()->setText(QStringLiteral("Trips"));
        sheet->selectedImageWithImageName(QStringLiteral("category_travel"));
        QCOMPARE(db->totalChanges(), changes);
        // An open transaction here would pull the entry's save below into it, and undoing it on
        // Cancel would lose that save.
        QVERIFY(!db->manager()->inTransaction());
        // A save made while the sheet is up stays.
        content->selectedEntry()->setName(QStringLiteral("webmail"));
        // New baseline, as the entry's save has just raised the total. The Cancel must not add to
        // it.
        const int afterSave = db->totalChanges();
        sheet->cancel();
        QVERIFY(!sheet->window()->isVisible());
        QCOMPARE(db->totalChanges(), afterSave);
        QCOMPARE(storedNames(QStringLiteral("categories")), QStringList{"Work"});
        QCOMPARE(storedNames(QStringLiteral("entries")), QStringList{"webmail"});
        QCOMPARE(content->categories().size(), 1);

        // The same sheet controller is used again, so whatever was typed before the Cancel has to
        // be cleared when it opens.
        commands->addCategory();
        QTRY_VERIFY(sheet->window()->isVisible());
        QCOMPARE(sheet->nameField()->text(), QString()); // a fresh category, not the cancelled one
        sheet->nameField()->setText(QStringLiteral("Travel"));
        sheet->selectedImageWithImageName(QStringLiteral("category_travel"));
        // dismiss() confirms the sheet: the category is written with its image, listed and
        // selected.
        sheet->dismiss();
        QCOMPARE(storedNames(QStringLiteral("categories")), (QStringList{"Travel", "Work"}));
        QCOMPARE(DMSql::scalar(QStringLiteral("SELECT image FROM categories WHERE name = 'Travel';")).toString(),
                 QStringLiteral("category_travel"));
        QCOMPARE(content->selectedCategory()->name(), QStringLiteral("Travel"));
    }

    // The sheet edits the listed category itself, but nothing reaches the database before
    // it is confirmed: a Cancel puts the icon back and writes nothing.
    void editCategorySavesOnlyOnConfirm() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeCategory(QStringLiteral("Home"));
        content->reloadData();
        content->selectCategory(work);
        // The same object the sheet works on, held here so the test can watch its values change
        // before anything is saved.
        const DMCategoryPtr listed = content->selectedCategory();
        const int changes = db->totalChanges();
        OLEditCategorySheetController* sheet = commands->editCategorySheetController();

        commands->editCategory();
        QVERIFY(sheet->window()->isVisible());
        QCOMPARE(sheet->dismissButton()->text(), QStringLiteral("Save Category"));
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("Work"));
        sheet->selectedImageWithImageName(QStringLiteral("category_bank"));
        // The new icon is already on the listed object, in memory only.
        QCOMPARE(listed->image(), QStringLiteral("category_bank"));
        QCOMPARE(db->totalChanges(), changes); // the main window does not save it meanwhile
        sheet->cancel();
        QCOMPARE(db->totalChanges(), changes);
        QCOMPARE(listed->image(), DMCategory::DefaultImage);
        // Restoring the icon is not enough: a category left marked as changed could still be
        // written by a later save.
        QVERIFY(!listed->isDirty());

        commands->editCategory();
        sheet->nameField()->setText(QStringLiteral("Agency"));
        sheet->selectedImageWithImageName(QStringLiteral("category_work"));
        sheet->dismiss();
        QCOMPARE(storedNames(QStringLiteral("categories")), (QStringList{"Agency", "Home"}));
        QCOMPARE(DMSql::scalar(QStringLiteral("SELECT image FROM categories WHERE id = ?;"), {work->key()}).toString(),
                 QStringLiteral("category_work"));
        // The renamed row moved to its place in name order and stays selected.
        QCOMPARE(content->selectedCategoryRow(), int(CategoryListRows::FirstCategory));
        QCOMPARE(content->selectedCategory()->name(), QStringLiteral("Agency"));
        // Observed again: a later change is saved as before.
        listed->setName(QStringLiteral("Bureau"));
        QCOMPARE(storedNames(QStringLiteral("categories")), (QStringList{"Bureau", "Home"}));

        content->selectCategoryRow(CategoryListRows::Favorites);
        const int before = db->totalChanges();
        commands->editCategory(); // a fixed row: nothing to edit
        QVERIFY(!sheet->window()->isVisible());
        QCOMPARE(db->totalChanges(), before);
    }

    // Merging in the labels sheet relabels the fields of the entry on show.
    void mergedLabelsReachTheShownEntry() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const DMEntryPtr entry = MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        MainWindowFixture::addField(entry, QStringLiteral("E-mail"), QStringLiteral("ann@example.com"));
        MainWindowFixture::addField(entry, QStringLiteral("Email"), QStringLiteral("bob@example.com"));
        content->reloadData();
        content->selectCategory(work);
        QCOMPARE(content->selectedEntry()->fields().size(), 2);
        commands->editTypes();
        OLTypesSheetController* labels = commands->typesSheetController();
        QVERIFY(labels->typesSheet()->isVisible());
        DMTypePtr from;
        DMTypePtr into;
        // The conditional picks which variable to assign to. Any label other than "E-mail" goes to
        // into, so the test counts on there being just the two labels made above.
        for (const DMTypePtr& type : labels->types())
            (type->name() == QLatin1String("E-mail") ? from : into) = type;
        labels->mergeLabelIntoLabel(from, into);
        labels->dismissTypesSheet();
        // A field that lost its label compares as an empty string and fails the check, where
        // following the null pointer would crash.
        for (const DMFieldPtr& field : content->selectedEntry()->fields())
            QCOMPARE(field->type() ? field->type()->key() : QString(), into->key());
    }

    // While an operation is in progress the category list is disabled and auto-lock is stopped;
    // finishing brings both back.
    void blockingOperationBracket() {
        content->reloadData();
        BlockingOperation* blocking = content->blockingOperation();
        const int starts = app.starts;
        blocking->finish(); // a finish without a start only restarts auto-lock
        QCOMPARE(app.starts - starts, 1);
        QVERIFY(content->categoriesView()->isEnabled());
        blocking->start();
        // Starts do not nest: after two of them a single finish() ends the operation.
        blocking->start();
        QVERIFY(!app.running);
        QVERIFY(!content->categoriesView()->isEnabled());
        blocking->finish();
        QVERIFY(!blocking->inProgress());
        QVERIFY(content->categoriesView()->isEnabled());
        QVERIFY(app.running);
    }
};

// The test class is visible only in this source file, so a test runner obtains it through this
// function. The object has no parent, and the caller has to delete it. As the class is declared in
// a .cpp file, its moc output is included at the end.
QObject* createCommandTests() {
    return new CommandTests;
}

#include "tst_commands.moc"
