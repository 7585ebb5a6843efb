/*
 * Tests copy, cut, paste, delete and drag and drop of entries and categories, from the pure
 * decisions in PasteboardRules up to the toolbar of a whole window. The table-driven tests fill a
 * state struct and ask the rules directly; the others build real lists over a fixture database and
 * call MainWindowPasteboard as the table views would. Copy and paste finish asynchronously, so
 * their tests wait for a finished signal before looking at results, while cut and drops are
 * checked as soon as the call returns. Results are compared both in the visible list and in the
 * database. The private pasteboard is shared by the whole process and is therefore emptied around
 * each test.
 */
#include "support/ScriptedPrompts.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMPasteboard.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntryCommands.h"
#include "mainwindow/EntryDragPayload.h"
#include "MainWindowFixture.h"
#include "mainwindow/MainWindowPasteboard.h"
#include "MainWindowTests.h"
#include "mainwindow/MainWindowToolbar.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "editor/OLEntryViewController.h"
#include "editor/OLFieldsTableModel.h"
#include "editor/OLFieldsTableView.h"
#include "platform/desktop/NamedPasteboard.h"
#include "controls/OLTableView.h"
#include "mainwindow/PasteboardRules.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// The condition is everything after FROM, table name included, as in "entries WHERE id = ?".
// Values for the question marks go in params, in the order in which they appear.
int countWhere(const QString& condition, const QVariantList& params = {}) {
    return int(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(condition), params));
}

using Op = OLTableViewResponder::DropOperation;
} // namespace

// QTest::addColumn and QFETCH store values as QVariant, so both enums must be known to the
// meta-type system. The macro has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(OLTableAction)
Q_DECLARE_METATYPE(PasteboardRules::Table)

class PasteboardTests : public QObject {
    Q_OBJECT
private:
    // commands is built on content, and pasteboard on both, each from plain pointers, so init()
    // has to create them in this order.
    std::unique_ptr<MainWindowFixture> db;
    std::unique_ptr<EditWindowContent> content;
    std::unique_ptr<EntryCommands> commands;
    std::unique_ptr<MainWindowPasteboard> pasteboard;
    RecordingAutolock autolock;
    std::unique_ptr<ScriptedPrompts> prompts; // answers the choose-category sheet
    DMCategoryPtr home;                       // row 5
    DMCategoryPtr work;                       // row 6
    DMEntryPtr bank;
    DMEntryPtr mail;

    // Rows below FirstCategory are the fixed ones, such as Favorites. Home comes before Work
    // whether the list goes by name or by creation, so the two rows hold either way.
    static constexpr int HomeRow = CategoryListRows::FirstCategory;
    static constexpr int WorkRow = CategoryListRows::FirstCategory + 1;

    OLTableView* entriesView() { return content->entriesView(); }
    OLTableView* categoriesView() { return content->categoriesView(); }

    // wait() counts only signals that arrive after it has started, so this relies on copyFinished
    // coming from the event loop and not from inside tableViewCopy(). The signal's first argument
    // tells whether anything was written. A failed check returns from this helper only; the
    // calling test goes on.
    void copy(OLTableView* table, bool expectWritten = true) {
        QSignalSpy done(pasteboard.get(), &MainWindowPasteboard::copyFinished);
        pasteboard->tableViewCopy(table, nullptr);
        QVERIFY(done.wait(5000));
        QCOMPARE(done.first().first().toBool(), expectWritten);
    }
    // Works like copy(), and also checks that the blocking operation is over once pasteFinished
    // has been seen, so that the lists accept commands again.
    void paste(OLTableView* table) {
        QSignalSpy done(pasteboard.get(), &MainWindowPasteboard::pasteFinished);
        pasteboard->tableViewPaste(table, nullptr);
        QVERIFY(done.wait(5000));
        QVERIFY(!content->blockingOperation()->inProgress());
    }
    // Common starting point for tests on the entry list: afterwards row 0 is Bank and row 1 is
    // Mail, and the row numbers in the callers depend on that.
    void showWork() {
        content->selectCategoryRow(WorkRow);
        QCOMPARE(entryNames(content->entries()), (QStringList{"Bank", "Mail"}));
    }
    // The caller owns the returned data and should hold it in a unique_ptr. It is null when the
    // rows contain nothing that can be dragged.
    QMimeData* dragOf(const QList<int>& rows) { return pasteboard->tableViewWriteRows(entriesView(), rows); }

private slots:
    // The database comes first, since the records are stored in it, and the records come before
    // reloadData(), which is what brings them into the lists. Bank alone gets a field, so counting
    // the value alice later shows how many copies of Bank's fields exist.
    void init() {
        db = std::make_unique<MainWindowFixture>();
        MainWindowPasteboard::privatePasteboard()->clearContents();
        home = MainWindowFixture::makeCategory(QStringLiteral("Home"));
        work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        bank = MainWindowFixture::makeEntry(QStringLiteral("Bank"), work);
        MainWindowFixture::addField(bank, QStringLiteral("Username"), QStringLiteral("alice"));
        mail = MainWindowFixture::makeEntry(QStringLiteral("Mail"), work);
        content = std::make_unique<EditWindowContent>();
        commands = std::make_unique<EntryCommands>(content.get());
        pasteboard = std::make_unique<MainWindowPasteboard>(content.get(), commands.get());
        content->reloadData();
        prompts = std::make_unique<ScriptedPrompts>();
        Prompts::install(prompts.get());
    }
    // Records and window parts are released before the fixture, so nothing still refers to the
    // database when it goes.
    void cleanup() {
        prompts.reset();
        MainWindowPasteboard::privatePasteboard()->clearContents();
        content.reset();
        pasteboard.reset();
        commands.reset();
        bank.reset();
        mail.reset();
        home.reset();
        work.reset();
        db.reset();
    }

    // Category rows in the table: 0 is Favorites, 1 to 4 are the other fixed rows, 5 and up are
    // real categories, and -1 means no row is selected. The targets are the rows the command would
    // act on.
    void commandRules_data() {
        QTest::addColumn<OLTableAction>("action");
        QTest::addColumn<PasteboardRules::Table>("table");
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<int>("categoryRow");
        QTest::addColumn<QString>("pasteboard"); // "", "entries", "categories", "sync": entries while synchronising
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<bool>("enabled");
        using A = OLTableAction;
        using T = PasteboardRules::Table;
        const QList<int> none;
        const QList<int> one{0};
        // Only the blocking flag stands in the way here: the same copy of one entry is accepted
        // further down when nothing blocks.
        QTest::newRow("blocking turns all off") << A::Copy << T::Entries << one << 5 << "" << true << false;
        QTest::newRow("blocking paste") << A::Paste << T::Entries << one << 5 << "entries" << true << false;
        QTest::newRow("paste entries into a category")
            << A::Paste << T::Entries << none << 5 << "entries" << false << true;
        // Entries need a real category to go into. Favorites, row 0, is none, although it can show
        // entries.
        QTest::newRow("paste entries on Favorites")
            << A::Paste << T::Entries << none << 0 << "entries" << false << false;
        QTest::newRow("paste categories on the entry list")
            << A::Paste << T::Entries << none << 5 << "categories" << false << false;
        // Categories are pasted as new categories and need no target, so a fixed row is fine.
        // Entries pasted on this list go into the selected category, hence the yes for row 6 and
        // the no for row 2.
        QTest::newRow("paste categories, fixed row")
            << A::Paste << T::Categories << none << 1 << "categories" << false << true;
        QTest::newRow("paste entries on the category list")
            << A::Paste << T::Categories << none << 6 << "entries" << false << true;
        QTest::newRow("paste entries on the category list, fixed row")
            << A::Paste << T::Categories << none << 2 << "entries" << false << false;
        // The sync case sets the same entries flag as the accepted paste into row 5, so the
        // session flag alone turns the answer to no. Copy stays enabled in that state.
        QTest::newRow("paste while the session holds the database")
            << A::Paste << T::Entries << none << 5 << "sync" << false << false;
        QTest::newRow("copy while the session holds the database")
            << A::Copy << T::Entries << one << 5 << "sync" << false << true;
        QTest::newRow("paste, empty pasteboard") << A::Paste << T::Categories << none << 6 << "" << false << false;
        QTest::newRow("paste, other table") << A::Paste << T::Other << none << 6 << "entries" << false << false;
        // Targets need not be adjacent: 5 and 7 are both real categories. In the next case a
        // single fixed row, 0, among the targets refuses the whole copy instead of being skipped.
        QTest::newRow("copy categories") << A::Copy << T::Categories << QList<int>{5, 7} << 5 << "" << false << true;
        QTest::newRow("copy with a fixed row")
            << A::Copy << T::Categories << QList<int>{0, 5} << 5 << "" << false << false;
        QTest::newRow("delete categories") << A::Delete << T::Categories << QList<int>{6} << 6 << "" << false << true;
        QTest::newRow("delete, nothing") << A::Delete << T::Categories << none << -1 << "" << false << false;
        QTest::newRow("cut categories never") << A::Cut << T::Categories << QList<int>{6} << 6 << "" << false << false;
        QTest::newRow("copy entries") << A::Copy << T::Entries << one << 0 << "" << false << true;
        QTest::newRow("copy no entries") << A::Copy << T::Entries << none << 5 << "" << false << false;
        // Cut needs a real category to take the entry out of: row 5 is accepted, Favorites at 0
        // and a search at -1 are not. Delete has no such need and is accepted on fixed row 1.
        QTest::newRow("cut from a category") << A::Cut << T::Entries << one << 5 << "" << false << true;
        QTest::newRow("cut from Favorites") << A::Cut << T::Entries << one << 0 << "" << false << false;
        QTest::newRow("cut while searching") << A::Cut << T::Entries << one << -1 << "" << false << false;
        QTest::newRow("delete entries") << A::Delete << T::Entries << one << 1 << "" << false << true;
        QTest::newRow("copy, other table") << A::Copy << T::Other << one << 5 << "" << false << false;
        QTest::newRow("select all, entries") << A::SelectAll << T::Entries << none << 5 << "" << false << true;
        QTest::newRow("select all, categories") << A::SelectAll << T::Categories << none << 5 << "" << false << false;
        QTest::newRow("other command") << A::Other << T::Entries << one << 5 << "" << false << false;
    }
    // The fetched string named pasteboard hides the member of that name inside this function. No
    // window part is used here; the answer depends on the state struct alone.
    void commandRules() {
        QFETCH(OLTableAction, action);
        QFETCH(PasteboardRules::Table, table);
        QFETCH(QList<int>, targets);
        QFETCH(int, categoryRow);
        QFETCH(QString, pasteboard);
        QFETCH(bool, blocking);
        PasteboardRules::CommandState state;
        state.table = table;
        state.targets = targets;
        state.selectedCategoryRow = categoryRow;
        // The sync case counts as having entries too; otherwise its paste would be refused for an
        // empty pasteboard and would say nothing about the session.
        state.pasteboardHasEntries = pasteboard == QLatin1String("entries") || pasteboard == QLatin1String("sync");
        state.sessionBlocksDatabase = pasteboard == QLatin1String("sync");
        state.pasteboardHasCategories = pasteboard == QLatin1String("categories");
        state.blocking = blocking;
        QTEST(PasteboardRules::validateAction(action, state), "enabled");
    }

    // Shows that the live views pass their selection, clicked row and blocking state on to the
    // rules. One case per input is enough, since commandRules() covers the combinations.
    void tablesAskTheRules() {
        showWork();
        QVERIFY(entriesView()->validateUserInterfaceItem(OLTableAction::Cut));
        QVERIFY(!entriesView()->validateUserInterfaceItem(OLTableAction::Paste)); // empty pasteboard
        QVERIFY(!categoriesView()->validateUserInterfaceItem(OLTableAction::Cut));
        QVERIFY(categoriesView()->validateUserInterfaceItem(OLTableAction::Copy));
        // Same view and same selection as for the enabled cut above, so the refusal can come only
        // from the running operation. It must be finished again before the checks that follow.
        content->blockingOperation()->start();
        QVERIFY(!entriesView()->validateUserInterfaceItem(OLTableAction::Copy));
        content->blockingOperation()->finish();
        // A right-click outside the selection acts on the clicked row alone.
        content->selectCategoryRow(CategoryListRows::Favorites);
        // Favorites is selected and, being a fixed row, cannot be copied; the click on Home makes
        // row 5 the only target and copy becomes possible. Setting the clicked row back to -1
        // brings the selection, and with it the refusal, back.
        categoriesView()->setClickedRow(HomeRow);
        QVERIFY(categoriesView()->validateUserInterfaceItem(OLTableAction::Copy));
        categoriesView()->setClickedRow(-1);
        QVERIFY(!categoriesView()->validateUserInterfaceItem(OLTableAction::Copy));
    }

    // Follows one copy through the pasteboard into another category, and pastes it twice to show
    // that a paste does not use the copy up.
    void copiedEntryIsPastedAsNew() {
        showWork();
        content->selectEntryRow(0); // Bank
        copy(entriesView());
        const auto store = MainWindowPasteboard::privatePasteboard();
        QCOMPARE(store->types(), QStringList{DMPasteboard::EntriesMimeType});
        // Nothing of it reaches the desktop's clipboard.
        const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
        // The clipboard may have no data at all, which also passes. Otherwise neither the entries
        // format nor the field value as plain text may be found on it.
        QVERIFY(!clipboard || (!clipboard->hasFormat(DMPasteboard::EntriesMimeType) &&
                               !clipboard->text().contains(QStringLiteral("alice"))));

        content->selectCategoryRow(HomeRow);
        QVERIFY(pasteboard->tableViewValidatePasteAction(entriesView()));
        // Taken before the paste, so that the difference afterwards counts only sessions ended by
        // it: exactly one, although both an entry and a field are written.
        const int ends = db->session.ends;
        paste(entriesView());
        QCOMPARE(entryNames(content->entries()), QStringList{"Bank"});
        const DMEntryPtr pasted = content->entries().first();
        // A new key is what makes this a copy. The original stays in Work, so the table then holds
        // two entries named Bank and two fields with the value alice.
        QVERIFY(pasted->key() != bank->key());
        QCOMPARE(content->selectedEntry(), pasted);
        QCOMPARE(countWhere(QStringLiteral("entries WHERE name = 'Bank'")), 2);
        QCOMPARE(countWhere(QStringLiteral("entries WHERE id = ? AND category_id = ?"), {pasted->key(), home->key()}),
                 1);
        QCOMPARE(countWhere(QStringLiteral("fields WHERE value = 'alice'")), 2);
        QCOMPARE(db->session.ends - ends, 1);
        // The same copy pasted again adds another entry.
        paste(entriesView());
        // One original and two pastes make 3 in the database, while Home lists only the two pasted
        // ones.
        QCOMPARE(countWhere(QStringLiteral("entries WHERE name = 'Bank'")), 3);
        QCOMPARE(entryNames(content->entries()), (QStringList{"Bank", "Bank"}));
    }

    // Pasting a category brings its entries and their fields along, all under new keys, and
    // selects the new category.
    void copiedCategoryIsPastedAsNew() {
        content->selectCategoryRow(WorkRow);
        copy(categoriesView());
        QCOMPARE(MainWindowPasteboard::privatePasteboard()->types(), QStringList{DMPasteboard::CategoriesMimeType});
        QVERIFY(pasteboard->tableViewValidatePasteAction(categoriesView()));
        const int ends = db->session.ends;
        paste(categoriesView());
        // The copy doubles everything once: Work from 1 to 2, Bank and Mail from 2 to 4, and alice
        // from 1 to 2, as only Bank has that field. With Home the list then holds 3 categories.
        QCOMPARE(countWhere(QStringLiteral("categories WHERE name = 'Work'")), 2);
        QCOMPARE(countWhere(QStringLiteral("entries WHERE name IN ('Bank', 'Mail')")), 4);
        QCOMPARE(countWhere(QStringLiteral("fields WHERE value = 'alice'")), 2);
        QCOMPARE(content->categories().size(), 3);
        const DMCategoryPtr selected = content->selectedCategory();
        QVERIFY(selected);
        QCOMPARE(selected->name(), QStringLiteral("Work"));
        // Both categories are called Work, so the name cannot tell which one is selected; only the
        // key can.
        QVERIFY(selected->key() != work->key());
        QCOMPARE(entryNames(content->entries()), (QStringList{"Bank", "Mail"}));
        QVERIFY(content->entries().first()->key() != bank->key());
        QCOMPARE(db->session.ends - ends, 1);
    }

    void copyOfNothingLeavesThePasteboard() {
        const auto store = MainWindowPasteboard::privatePasteboard();
        // Filled by hand so that there is something to lose. The change count is read after this
        // write, which keeps the write itself out of the comparison.
        store->setContents({{DMPasteboard::EntriesMimeType, DMPasteboard::encodeEntries({mail})}});
        const int changes = store->changeCount();
        content->selectCategoryRow(CategoryListRows::Favorites); // no entries, none selected
        // The signal still arrives but reports that nothing was written. An equal change count
        // then proves that the old contents were left alone, not cleared and put back.
        copy(entriesView(), false);
        QCOMPARE(store->changeCount(), changes);
        QVERIFY(store->canReadType({DMPasteboard::EntriesMimeType}));
    }

    // A cut takes the entry out of the list at once, but the move in the database happens only
    // with the paste. Losing the pasteboard in between therefore does not lose the entry.
    void cutAndPasteMovesTheEntry() {
        showWork();
        content->selectEntryRow(1); // Mail
        pasteboard->tableViewCut(entriesView(), nullptr);
        QCOMPARE(entryNames(content->entries()), QStringList{"Bank"});
        QCOMPARE(content->selectedEntry()->key(), bank->key()); // the row before the cut one
        // Until the paste the database keeps it where it was.
        QCOMPARE(countWhere(QStringLiteral("entries WHERE id = ? AND category_id = ?"), {mail->key(), work->key()}), 1);

        content->selectCategoryRow(HomeRow);
        paste(entriesView());
        QCOMPARE(entryNames(content->entries()), QStringList{"Mail"});
        // The same key as before, unlike after a copy: the record itself moved, so there is still
        // only one Mail in the table and it now belongs to Home.
        QCOMPARE(content->entries().first()->key(), mail->key());
        QCOMPARE(countWhere(QStringLiteral("entries WHERE name = 'Mail'")), 1);
        QCOMPARE(countWhere(QStringLiteral("entries WHERE id = ? AND category_id = ?"), {mail->key(), home->key()}), 1);
        content->selectCategoryRow(WorkRow);
        QCOMPARE(entryNames(content->entries()), QStringList{"Bank"});
    }

    // The paste command falls back to entries when the category list has the focus of the command
    // but the pasteboard holds no categories.
    void pasteOfEntriesOnTheCategoryList() {
        showWork();
        content->selectEntryRow(0);
        copy(entriesView());
        content->selectCategoryRow(HomeRow);
        paste(categoriesView()); // no categories on the pasteboard: the entries go into Home
        QCOMPARE(entryNames(content->entries()), QStringList{"Bank"});
        // Still Home and Work only: the paste filled the selected category and did not make a new
        // one.
        QCOMPARE(content->categories().size(), 2);
    }

    void deleteGoesToTheCommands() {
        // Stands in for the prompts installed by init(). The answer is queued before the command
        // runs, so the question is answered as soon as it is asked.
        ScriptedPrompts answerer;
        answerer.addAnswer(1); // Delete Entry
        Prompts::install(&answerer);
        showWork();
        content->selectEntryRow(0);
        pasteboard->tableViewDelete(entriesView(), nullptr);
        // Polls while events are processed, so the deletion need not be complete when
        // tableViewDelete() returns.
        QTRY_COMPARE(entryNames(content->entries()), QStringList{"Mail"});
        // answerer lives on this function's stack, so it is uninstalled before it goes out of
        // scope.
        Prompts::install(nullptr);
    }

    void toolbarCopyAndPaste() {
        EditWindowController controller; // with lists, commands and pasteboard of its own
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        QAction* copyItem =
            controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarCopyDocumentItemIdentifier"));
        QAction* pasteItem = controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarPasteItemIdentifier"));
        QVERIFY(copyItem->isEnabled());
        // init() emptied the private pasteboard, so there is nothing to paste until the copy
        // below.
        QVERIFY(!pasteItem->isEnabled());
        QSignalSpy copied(controller.pasteboard(), &MainWindowPasteboard::copyFinished);
        copyItem->trigger(); // the selected entry (Bank), since the entry list has a selection
        QVERIFY(copied.wait(5000));
        // No validateToolbar() call comes before this check: the finished copy has to enable Paste
        // by itself.
        QVERIFY(pasteItem->isEnabled());
        // Changes the target between copy and paste. Home starts empty, so the single row counted
        // at the end can only be the pasted entry.
        controller.selectCategory(home);
        QSignalSpy pasted(controller.pasteboard(), &MainWindowPasteboard::pasteFinished);
        pasteItem->trigger();
        QVERIFY(pasted.wait(5000));
        QCOMPARE(entryNames(controller.content()->entries()), QStringList{"Bank"});
        QCOMPARE(countWhere(QStringLiteral("entries WHERE category_id = ?"), {home->key()}), 1);
    }

    // With a field of the shown entry selected, toolbar Copy puts that field's value on the
    // clipboard (through the eraseboard), leaves the private pasteboard alone and says so.
    void toolbarCopyCopiesTheSelectedField() {
        // Added before the controller loads its data. Bank then has two fields, alice first and
        // this one last, which lets the test find it with fields().last().
        MainWindowFixture::addField(bank, QStringLiteral("Password"), QStringLiteral("s3cret-value"));
        EditWindowController controller;
        controller.showWindow();
        // Keyboard focus decides what the toolbar copies, and a window that is not yet on screen
        // cannot be relied on to take it.
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        controller.showContentView();
        controller.reloadData();
        controller.selectCategory(work);
        controller.selectEntry(bank);
        auto* editor = qobject_cast<OLEntryViewController*>(controller.content()->detailPane()->entryEditor());
        QVERIFY(editor);
        MVEraseboard eraseboard;
        editor->setEraseboard(&eraseboard);
        QAction* copyItem =
            controller.toolbar()->actionForIdentifier(QStringLiteral("OLToolbarCopyDocumentItemIdentifier"));

        // The fields table has the focus but no field is selected: nothing to copy.
        editor->fieldsView()->clearSelection();
        // Focus can arrive later than the request, so the next line polls for it. Validation must
        // come after that, or it would judge by the widget focused before.
        editor->fieldsView()->setFocus();
        QTRY_VERIFY(editor->fieldsView()->hasFocus());
        controller.validateToolbar();
        QVERIFY(!editor->selectedField());
        QVERIFY(!copyItem->isEnabled());

        // Asks the model for the row instead of assuming one. It must be above 0, as this is not
        // the first field.
        const int row = editor->fieldsModel()->rowOfField(editor->entry()->fields().last().data());
        QVERIFY(row > 0);
        // Goes through a real click at the centre of the cell, so selection and focus change the
        // way they do for a user.
        QTest::mouseClick(editor->fieldsView()->viewport(), Qt::LeftButton, {},
                          editor->fieldsView()->visualRect(editor->fieldsModel()->index(row, 0)).center());
        QCOMPARE(editor->selectedField()->value(), QStringLiteral("s3cret-value"));
        // The click may leave the focus on the table or on a widget inside it, and either counts
        // as being in the fields table.
        QVERIFY(editor->fieldsView()->hasFocus() || editor->fieldsView()->isAncestorOf(QApplication::focusWidget()));
        controller.validateToolbar();
        QVERIFY(copyItem->isEnabled());
        // Emptied first, so the text found after the trigger can come only from this copy. It is
        // checked without a wait, as a field's value is put there directly.
        QGuiApplication::clipboard()->clear();
        copyItem->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret-value"));
        QVERIFY(!MainWindowPasteboard::privatePasteboard()->canReadType({DMPasteboard::EntriesMimeType}));
        QStatusBar* status = controller.mainWindow()->statusBar();
        QVERIFY(status->isVisible());
        QCOMPARE(status->currentMessage(), QStringLiteral("Copied Password to the clipboard"));
        eraseboard.clearOwnValue();

        // With the focus back in the entry list the same item copies the entry.
        controller.content()->entriesView()->setFocus();
        // Only the focus has changed since the field was copied, and that alone sends the same
        // toolbar item to the entry list. This copy is asynchronous again and needs a wait.
        QTRY_VERIFY(controller.content()->entriesView()->hasFocus());
        QSignalSpy copied(controller.pasteboard(), &MainWindowPasteboard::copyFinished);
        copyItem->trigger();
        QVERIFY(copied.wait(5000));
        QVERIFY(MainWindowPasteboard::privatePasteboard()->canReadType({DMPasteboard::EntriesMimeType}));
    }

    // Another category, row 5 with the entry coming from row 6, is the accepted pattern. The
    // refused cases each change one input of it, so each shows a single rule at work.
    void dropRules_data() {
        QTest::addColumn<bool>("onCategories");
        QTest::addColumn<bool>("fromEntries");
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("ownRow"); // the selected entry's category
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Favorites") << true << true << true << 0 << 6 << true;
        QTest::newRow("another category") << true << true << true << 5 << 6 << true;
        QTest::newRow("the entries' own category") << true << true << true << 6 << 6 << false;
        // Rows 1 to 4 lie between Favorites and the first category; of the fixed rows, only
        // Favorites takes a drop.
        for (int row = 1; row <= 4; ++row)
            QTest::addRow("fixed row %d", row) << true << true << true << row << 6 << false;
        QTest::newRow("past the last row") << true << true << true << 7 << 6 << false;
        QTest::newRow("between rows") << true << true << false << 5 << 6 << false;
        QTest::newRow("foreign source") << true << false << true << 5 << 6 << false;
        QTest::newRow("onto the entry list") << false << true << true << 5 << 6 << false;
    }
    void dropRules() {
        QFETCH(bool, accepted);
        PasteboardRules::DropState state;
        QFETCH(bool, onCategories);
        QFETCH(bool, fromEntries);
        QFETCH(bool, onRow);
        QFETCH(int, row);
        QFETCH(int, ownRow);
        state.onCategoryList = onCategories;
        state.fromEntryList = fromEntries;
        state.onRow = onRow;
        state.row = row;
        // Five fixed rows and two categories give valid rows 0 to 6, which makes 7 the first row
        // past the end.
        state.rowCount = 7;
        state.selectedEntryCategoryRow = ownRow;
        QCOMPARE(PasteboardRules::validateDrop(state), accepted ? Qt::MoveAction : Qt::IgnoreAction);
    }

    // A payload carries an index and a key for each entry. Decoding rejects malformed bytes, and
    // resolving checks the items against the current list; either gives an empty optional on
    // failure.
    void dragPayloadFindsEntriesByKey() {
        using Item = EntryDragPayload::Item;
        const QList<Item> items{{0, bank->key()}, {1, mail->key()}};
        QCOMPARE(EntryDragPayload::decode(EntryDragPayload::encode(items)), std::optional(items));
        // The length is given explicitly because the data starts with a zero byte, which would
        // otherwise end the string at once and leave nothing to decode.
        QVERIFY(!EntryDragPayload::decode(QByteArray("\x00\x01garbage", 9)));
        // A well-formed payload without items is refused as well, and so is, on the next line, a
        // valid one followed by one extra byte.
        QVERIFY(!EntryDragPayload::decode(EntryDragPayload::encode({})));
        QVERIFY(!EntryDragPayload::decode(EntryDragPayload::encode(items) + "x"));
        // A reload reordered the list: the keys still find the same records.
        QCOMPARE(EntryDragPayload::resolve(items, {mail, bank}), std::optional(QList<DMEntryPtr>{bank, mail}));
        // The index must lie inside the list even though the key is found there: 2 is one past the
        // end of a list of two.
        QVERIFY(!EntryDragPayload::resolve({{2, bank->key()}}, {bank, mail}));            // index past the list
        QVERIFY(!EntryDragPayload::resolve({{-1, bank->key()}}, {bank, mail}));           // negative index
        QVERIFY(!EntryDragPayload::resolve({{0, QStringLiteral("gone")}}, {bank, mail})); // no longer listed
    }

    void dropOnFavoritesMarksFavourites() {
        showWork();
        content->selectEntryRow(0);
        // Only row 0 is selected but both rows are dragged. Two favourites at the end show that
        // the payload, not the selection, names the entries.
        std::unique_ptr<QMimeData> drag(dragOf({0, 1}));
        QVERIFY(drag);
        QCOMPARE(pasteboard->tableViewValidateDrop(categoriesView(), entriesView(), drag.get(), 0, Op::On),
                 Qt::MoveAction);
        QVERIFY(pasteboard->tableViewAcceptDrop(categoriesView(), entriesView(), drag.get(), 0, Op::On));
        QCOMPARE(countWhere(QStringLiteral("entries WHERE is_favorite = 1")), 2);
        QCOMPARE(entryNames(content->entries()), (QStringList{"Bank", "Mail"})); // the list stays
    }

    void dropOnACategoryMovesThere() {
        showWork();
        content->selectEntryRow(1);
        std::unique_ptr<QMimeData> drag(dragOf({1}));
        // Work already holds Mail, so this drop is refused. The same drag data is then used for
        // Home, which shows that a refused drop leaves both data and entry usable.
        QVERIFY(!pasteboard->tableViewAcceptDrop(categoriesView(), entriesView(), drag.get(), WorkRow, Op::On));
        QVERIFY(pasteboard->tableViewAcceptDrop(categoriesView(), entriesView(), drag.get(), HomeRow, Op::On));
        QCOMPARE(entryNames(content->entries()), QStringList{"Bank"});
        QCOMPARE(countWhere(QStringLiteral("entries WHERE id = ? AND category_id = ?"), {mail->key(), home->key()}), 1);
    }

    void dragOfSearchResultsSkipsTheHeading() {
        content->showSearchResults({bank, mail});
        // In search results row 0 is the heading, Bank is row 1 and Mail is row 2. The payload
        // holds the index in the entry list, not the row, so row 2 becomes index 1 and row 0 is
        // left out.
        std::unique_ptr<QMimeData> drag(dragOf({0, 2}));
        const auto items = EntryDragPayload::decode(drag->data(EntryDragPayload::MimeType));
        QCOMPARE(items, std::optional(QList<EntryDragPayload::Item>{{1, mail->key()}}));
        QVERIFY(!dragOf({0})); // the heading alone drags nothing
        // The category list is no drag source, even for a real category such as row 5.
        QVERIFY(!pasteboard->tableViewWriteRows(categoriesView(), {5}));
    }

    void refusedDrops_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("foreign source") << "foreign";
        QTest::newRow("the category list as source") << "categories";
        QTest::newRow("index past the list") << "index";
        QTest::newRow("entry no longer listed") << "key";
        QTest::newRow("damaged data") << "damaged";
        QTest::newRow("between rows") << "between";
        QTest::newRow("a fixed row") << "fixed";
    }
    // Starts from a drop that would be accepted, Bank onto Home, and spoils one part of it
    // depending on the kind. Nothing may change in the list or in the database.
    void refusedDrops() {
        QFETCH(QString, kind);
        showWork();
        content->selectEntryRow(0);
        std::unique_ptr<QMimeData> drag(dragOf({0}));
        const QObject* source = entriesView();
        int row = HomeRow;
        Op op = Op::On;
        if (kind == QLatin1String("foreign"))
            source = nullptr;
        else if (kind == QLatin1String("categories"))
            source = categoriesView();
        else if (kind == QLatin1String("index"))
            drag->setData(EntryDragPayload::MimeType, EntryDragPayload::encode({{5, bank->key()}}));
        else if (kind == QLatin1String("key"))
            drag->setData(EntryDragPayload::MimeType, EntryDragPayload::encode({{0, home->key()}}));
        else if (kind == QLatin1String("damaged"))
            drag->setData(EntryDragPayload::MimeType, QByteArray("not a payload"));
        else if (kind == QLatin1String("between"))
            op = Op::Above;
        else if (kind == QLatin1String("fixed"))
            row = CategoryListRows::History;
        // The expected warning must be announced before the drop. This is done for the damaged
        // case alone, because QtTest fails a test whose announced message never comes.
        if (kind == QLatin1String("damaged"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error unarchiving rowData.*")));
        QVERIFY(!pasteboard->tableViewAcceptDrop(categoriesView(), source, drag.get(), row, op));
        QCOMPARE(entryNames(content->entries()), (QStringList{"Bank", "Mail"}));
        // Both entries are still in Work and none is a favourite, so a refused drop has not been
        // carried out in part.
        QCOMPARE(countWhere(QStringLiteral("entries WHERE category_id = ?"), {work->key()}), 2);
        QCOMPARE(countWhere(QStringLiteral("entries WHERE is_favorite = 1")), 0);
    }
};

// The object has no parent, so the caller takes ownership.
QObject* createPasteboardTests() {
    return new PasteboardTests;
}

#include "tst_pasteboard.moc"
