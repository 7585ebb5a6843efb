/*
 * Drives an EditWindowController over a small database to check its context menus, the add button
 * and the double click on a category. Each test builds its own Window, which creates the entries
 * before the controller loads them. The table-driven test sets the clicked row by hand and
 * validates the menu without opening it, while the right-click test sends context menu events and
 * works the open menu from a zero timer. Two tests route the shared statistics messenger into a
 * local list, so they put an empty sink back before that list goes out of scope.
 */
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntryCommands.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "editor/OLEditCategorySheetController.h"
#include "controls/OLTableView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The menu's items by command: enabled ones in upper case, checked ones with a "*".
QString menuState(QMenu* menu) {
    QStringList items;
    for (const QAction* item : menu->actions()) {
        // Hidden items leave no trace in the string, so an expected string also fixes which
        // commands are visible and in what order.
        if (item->isSeparator() || !item->isVisible())
            continue;
        QString name = item->objectName();
        // Case and star are independent: a disabled item that is still checked would read
        // "toggleFavoriteStatus*". The blocked row below expects no star although Alpha is a
        // favourite, so the check must go too.
        if (item->isEnabled())
            name = name.toUpper();
        if (item->isChecked())
            name += QLatin1Char('*');
        items << name;
    }
    return items.join(QLatin1Char(' '));
}

// Members are built in the order they stand: the fixture is there before makeCategory() runs, and
// the controller, declared last, is destroyed first, while the fixture still exists.
struct Window {
    MainWindowFixture db;
    RecordingAutolock app;
    DMCategoryPtr work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
    DMCategoryPtr home = MainWindowFixture::makeCategory(QStringLiteral("Home"));
    EditWindowController controller;

    Window() {
        // The last argument makes Alpha the one favourite, so Alpha is also entry 0 under
        // Favorites.
        MainWindowFixture::makeEntry(QStringLiteral("Alpha"), work, DMEntry::EntryTypeEntry, true);
        MainWindowFixture::makeEntry(QStringLiteral("Beta"), work);
        MainWindowFixture::makeEntry(QStringLiteral("Gamma"), home);
        controller.showWindow();
        controller.showContentView();
        controller.reloadData();
    }
    EditWindowContent* content() { return controller.content(); }
};

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the slot it is
// named after. As the class is declared in a .cpp file, its moc output has to be included at the
// end.
class ContextMenuTests : public QObject {
    Q_OBJECT
private slots:
    // Rows: Favorites 0 ... Home 5, Work 6. Work's entries: Alpha (a favourite) 0, Beta 1.
    void menusFollowTheClickedRow_data() {
        // A row of -1 means none. The clicked row counts in the entry list when entryList is true
        // and in the category list otherwise.
        QTest::addColumn<bool>("entryList");
        QTest::addColumn<int>("categoryRow");
        QTest::addColumn<int>("selectedEntry");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<QString>("expected");
        QTest::newRow("entry, clicked inside the selection")
            << true << 6 << 0 << 0 << false << "EDITENTRY TOGGLEFAVORITESTATUS* MOVEENTRIES COPY CUT paste DELETE";
        // Alpha stays selected while Beta is clicked. The missing star shows that the menu
        // describes Beta, not the selection.
        QTest::newRow("entry, clicked outside the selection")
            << true << 6 << 0 << 1 << false << "EDITENTRY TOGGLEFAVORITESTATUS MOVEENTRIES COPY CUT paste DELETE";
        QTest::newRow("entry in Favorites: no cut")
            << true << 0 << 0 << 0 << false << "EDITENTRY TOGGLEFAVORITESTATUS* MOVEENTRIES COPY cut paste DELETE";
        QTest::newRow("entry, below the rows")
            << true << 6 << -1 << -1 << false << "editEntry toggleFavoriteStatus moveEntries copy cut paste delete";
        QTest::newRow("entry while blocked")
            << true << 6 << 0 << 0 << true << "editEntry toggleFavoriteStatus moveEntries copy cut paste delete";
        // The selected row is Favorites, which cannot be edited, yet Home's menu is fully enabled;
        // the next row turns this round and leaves just ADDCATEGORY.
        QTest::newRow("category clicked outside a fixed row")
            << false << 0 << -1 << 5 << false << "EDITCATEGORY ADDCATEGORY COPY PASTE DELETE";
        QTest::newRow("fixed row clicked outside a category")
            << false << 6 << -1 << 1 << false << "editCategory ADDCATEGORY copy paste delete";
        QTest::newRow("category clicked inside the selection")
            << false << 6 << -1 << 6 << false << "EDITCATEGORY ADDCATEGORY COPY PASTE DELETE";
    }
    void menusFollowTheClickedRow() {
        QFETCH(bool, entryList);
        QFETCH(int, categoryRow);
        QFETCH(int, selectedEntry);
        QFETCH(int, clicked);
        QFETCH(bool, blocking);
        QFETCH(QString, expected);
        Window w;
        // The category comes first, because the entry row counts within the entries of the
        // selected category.
        w.content()->selectCategoryRow(categoryRow);
        w.content()->selectEntryRow(selectedEntry);
        if (blocking)
            w.content()->blockingOperation()->start();
        OLTableView* table = entryList ? w.content()->entriesView() : w.content()->categoriesView();
        QMenu* menu = w.controller.contextMenu(table);
        QVERIFY(menu);
        // The clicked row has to be set before validation, which reads it. It is cleared before
        // the state is taken, so the result must be held by the actions themselves.
        table->setClickedRow(clicked);
        w.controller.validateContextMenu(table);
        table->setClickedRow(-1);
        // Paste follows the private pasteboard: the category list takes categories only when it
        // has some; the state strings name what the empty pasteboard gives.
        QString state = menuState(menu);
        // Only the category list has its state lowered. The entry list's strings already say
        // "paste", so an enabled paste there still fails the comparison.
        if (!entryList)
            state.replace(QStringLiteral("PASTE"), QStringLiteral("paste"));
        expected.replace(QStringLiteral("PASTE"), QStringLiteral("paste"));
        QCOMPARE(state, expected);
        if (blocking)
            w.content()->blockingOperation()->finish();
    }

    void rightClickActsOnTheClickedRowAlone() {
        Window w;
        w.controller.window()->resize(900, 500);
        // The rows need their final geometry before visualRect() can give a point to click.
        QVERIFY(QTest::qWaitForWindowExposed(w.controller.window()));
        w.controller.selectCategory(w.work);
        // Alpha is selected while Beta is clicked, so a toggle that went to the selection would
        // take Alpha's mark away and fail below.
        w.content()->selectEntryRow(0); // Alpha, a favourite
        OLTableView* list = w.content()->entriesView();
        const DMEntryPtr alpha = w.content()->entries().at(0);
        const DMEntryPtr beta = w.content()->entries().at(1);
        QStringList posted;
        MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int) { posted << name; });

        // Right-click Beta and choose Favorite: Beta alone is marked, Alpha keeps its mark.
        QTimer::singleShot(0, this, [&] {
            // The timer is queued before the event is sent and fires in the event loop that the
            // open menu runs, so all of this happens before sendEvent() returns.
            QMenu* menu = w.controller.contextMenu(list);
            QVERIFY(menu->isVisible());
            menu->findChild<QAction*>(QStringLiteral("toggleFavoriteStatus"))->trigger();
            // Triggering an action from code does not close its menu; without this the menu's loop
            // would go on and the test would hang.
            menu->close();
        });
        // visualRect() is in viewport coordinates, which is why the event goes to the viewport and
        // not to the table itself.
        const QPoint at = list->visualRect(w.content()->entryModel()->index(1, 0)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &click);
        QVERIFY(beta->isFavorite());
        QVERIFY(alpha->isFavorite());
        // The clicked row lasts only as long as the menu, so a later command falls back to the
        // selection.
        QCOMPARE(list->clickedRow(), -1);
        QVERIFY(posted.contains(MVStatisticsMessenger::nameForStatisticsAction(60)));

        // The menu key opens the menu for the current row: Edit Entry edits it.
        w.content()->selectEntryRow(1);
        QTimer::singleShot(0, this, [&] {
            QMenu* menu = w.controller.contextMenu(list);
            QVERIFY(menu->isVisible());
            menu->findChild<QAction*>(QStringLiteral("editEntry"))->trigger();
            menu->close();
        });
        // The position is the corner, not Beta's row, so that editing Beta shows the current row
        // decides for the keyboard.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), list->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(list->viewport(), &key);
        QVERIFY(w.content()->isEditing());
        QCOMPARE(w.content()->selectedEntry(), beta);
        QVERIFY(posted.contains(MVStatisticsMessenger::nameForStatisticsAction(35)));
        // The sink holds a reference to the local list; it is dropped first, so nothing that
        // endEditing() posts is recorded.
        MVStatisticsMessenger::sharedMessenger().setSink({});
        w.content()->endEditing();
    }

    void addButtonFollowsTheRowAndRowsPostStatistics() {
        QStringList posted;
        MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int type) {
            if (type == 3)
                posted << name;
        });
        const auto name = [](int action) { return MVStatisticsMessenger::nameForStatisticsAction(action); };
        Window w;
        QToolButton* add = w.content()->addEntryButton();
        // The sink was set before the window was built, so whatever opening it posted is thrown
        // away here.
        posted.clear();
        w.content()->selectCategoryRow(CategoryListRows::Journal);
        QCOMPARE(add->toolTip(), QStringLiteral("Create a new Note"));
        QCOMPARE(w.content()->addButtonAction(), QStringLiteral("addNote"));
        w.content()->selectCategoryRow(CategoryListRows::Favorites);
        QCOMPARE(add->toolTip(), QStringLiteral("Create a new Entry"));
        // The list was last cleared before Journal was selected, so this also shows that selecting
        // Journal posts nothing of type 3.
        QCOMPARE(posted, (QStringList{name(58), name(59)})); // Favorites, showing a favourite
        posted.clear();
        w.content()->selectCategoryRow(CategoryListRows::Recents);
        w.controller.selectCategory(w.home);
        QCOMPARE(posted, (QStringList{name(8), name(28)}));

        // The button sends its row's command.
        w.content()->selectCategoryRow(CategoryListRows::Journal);
        QSignalSpy sent(w.content(), &EditWindowContent::addButtonTriggered);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toString(), QStringLiteral("addNote"));
        w.controller.commands()->clearEntriesToMove();
        MVStatisticsMessenger::sharedMessenger().setSink({});
    }

    void doubleClickOnACategoryOpensItsSheet() {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(w.controller.window()));
        OLTableView* list = w.content()->categoriesView();
        w.content()->selectCategoryRow(CategoryListRows::Favorites);
        QSignalSpy dbl(list, &QAbstractItemView::doubleClicked);
        const QPoint fixed = list->visualRect(w.content()->categoryModel()->index(1, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fixed);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, fixed);
        // That no sheet opens cannot be polled for, so one that opens late gets 50 ms to appear.
        QTest::qWait(50);
        QVERIFY(!w.controller.commands()->editCategorySheetController()->window()->isVisible());
        const QPoint home = list->visualRect(w.content()->categoryModel()->index(5, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, home);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, home);
        // Both double clicks reached the list, so the first one opened nothing because of its row
        // and not because it was lost.
        QCOMPARE(dbl.count(), 2);
        QTRY_VERIFY(w.controller.commands()->editCategorySheetController()->window()->isVisible());
        w.controller.commands()->editCategorySheetController()->window()->reject();
    }
};

// The object has no parent, so the caller owns it.
QObject* createContextMenuTests() {
    return new ContextMenuTests;
}

#include "tst_contextmenus.moc"
