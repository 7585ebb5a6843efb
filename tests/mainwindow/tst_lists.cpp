/*
 * Runs the window's content object against a database and checks its lists, its detail pane and
 * the rows it stores. A typical test makes categories and entries through the fixture, calls
 * reloadData() so the content picks them up, selects by row number and compares the result.
 * Category rows 0 to 4 are fixed, and the categories follow from row 5 in name order, which is why
 * 5 and 6 appear throughout. init() and cleanup() give every test its own fixture and content, so
 * neither data nor selection carries over.
 */
#include "support/AttachmentTestImages.h"
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EntryListFetches.h"
#include "util/KeyloftPaths.h"
#include "MainWindowFixture.h"
#include "MainWindowTests.h"
#include "mainwindow/ModelObserver.h"
#include "attachments/OLImageViewController.h"
#include "controls/OLTableView.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {
// Flattens the History list to plain strings, with '#' in front of headings, so one comparison
// covers the headings, the entries and their order.
QStringList shownRows(const EntryListMapping& mapping) {
    QStringList out;
    for (const EntryListItem& item : mapping.historyList())
        out.append(item.entry ? item.entry->name() : QLatin1Char('#') + item.header);
    return out;
}
} // namespace

class ListTests : public QObject {
    Q_OBJECT
private:
    // Declared before content, so that content is destroyed first even when the members go without
    // cleanup().
    std::unique_ptr<MainWindowFixture> db;
    std::unique_ptr<EditWindowContent> content;
    // Not rebuilt by init(): this one object lasts as long as the suite, unlike the two members
    // above.
    RecordingAutolock autolock;

private slots:
    // Qt Test calls this before each test function, and again for each row of a data table. The
    // fixture comes first so that it exists while the content is being built.
    void init() {
        db = std::make_unique<MainWindowFixture>();
        content = std::make_unique<EditWindowContent>();
    }
    // The reverse order of init(): the content goes while its database is still there.
    void cleanup() {
        content.reset();
        db.reset();
    }

    void fixedRowFetchesAndOrders() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        // Made before "Alpha" on purpose: Favorites must return Alpha, zeta, which is not the
        // order of creation. "beta" is no favorite and must stay out.
        MainWindowFixture::makeEntry(QStringLiteral("zeta"), work, 0, true);
        MainWindowFixture::makeEntry(QStringLiteral("Alpha"), work, 0, true);
        MainWindowFixture::makeEntry(QStringLiteral("beta"), work, 0, false);
        const auto older = MainWindowFixture::makeEntry(QStringLiteral("first note"), work, DMEntry::EntryTypeNote);
        const auto newer = MainWindowFixture::makeEntry(QStringLiteral("second note"), work, DMEntry::EntryTypeNote);
        // Puts two days between the notes, so the order by creation does not depend on how quickly
        // the test made them.
        DMSql::exec(QStringLiteral("UPDATE entries SET created_at = datetime('now', '-2 days') WHERE id = ?;"),
                    {older->key()});

        QCOMPARE(entryNames(EntryListFetches::favorites()), (QStringList{"Alpha", "zeta"}));
        QCOMPARE(EntryListFetches::journalStatement(),
                 QStringLiteral("SELECT %1 WHERE e.type = ? ORDER BY e.created_at DESC;").arg(DMEntrySelect));
        // The type is bound as a parameter instead of being written into the statement; 1 is the
        // type of the two notes.
        QCOMPARE(EntryListFetches::journalParameters(), QVariantList{1});
        QCOMPARE(entryNames(EntryListFetches::journal(EntrySortOrder::CreatedDescending)),
                 (QStringList{"second note", "first note"}));
        // An hour ahead makes the older note the one updated last. The two sort orders now give
        // opposite results, so a fetch that ignored its argument would fail one of the checks.
        DMSql::exec(QStringLiteral("UPDATE entries SET updated_at = datetime('now', '+1 hour') WHERE id = ?;"),
                    {older->key()});
        QCOMPARE(entryNames(EntryListFetches::journal(EntrySortOrder::UpdatedDescending)),
                 (QStringList{"first note", "second note"}));

        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        QCOMPARE(entryNames(content->entries()), (QStringList{"Alpha", "zeta"}));
        // The first category row. Unlike the journal, it lists entries of both types used here, in
        // name order.
        content->selectCategoryRow(5);
        QCOMPARE(entryNames(content->entries()), (QStringList{"Alpha", "beta", "first note", "second note", "zeta"}));
        QCOMPARE(content->countForEntriesList(), 5);
        // No entry was selected by hand: selecting a category also selects its first entry.
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Alpha"));
    }

    void recentsFollowTouches() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto a = MainWindowFixture::makeEntry(QStringLiteral("a"), work);
        const auto b = MainWindowFixture::makeEntry(QStringLiteral("b"), work);
        MainWindowFixture::makeEntry(QStringLiteral("never looked at"), work);
        // Touches are written straight to the table, one day apart, to fix their order. The third
        // entry gets none and must be missing from Recents, not placed last.
        DMSql::exec(QStringLiteral("INSERT INTO entry_touches (entry_id, touched_at) VALUES "
                                   "(?, datetime('now', '-1 day')), (?, datetime('now'));"),
                    {a->key(), b->key()});
        QCOMPARE(entryNames(EntryListFetches::recents()), (QStringList{"b", "a"}));
    }

    // Headings only for groups with entries; an entry changed "in the future" is in no
    // group; the count is the number of entries shown.
    void historyGroups() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        // The ages fall on both sides of the limits: 5 days is within 30, 45 is past 30 but not a
        // year, 400 is past a year, and one day ahead fits no group.
        const QList<std::pair<const char*, const char*>> ages = {
            {"recent", "-5 days"},
            {"two months", "-45 days"},
            {"ancient", "-400 days"},
            {"future", "+1 day"},
        };
        for (const auto& [name, age] : ages)
            MainWindowFixture::setUpdatedAt(MainWindowFixture::makeEntry(QString::fromLatin1(name), work),
                                            QString::fromLatin1(age));
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::History);
        QCOMPARE(shownRows(content->entryModel()->mapping()),
                 (QStringList{"#Within last 30 days", "recent", "#Older than 30 days", "two months",
                              "#Older than a year", "ancient"}));
        // Six rows are shown, but three of them are headings; the "future" entry is in neither
        // number.
        QCOMPARE(content->countForEntriesList(), 3);
        // Row 0 is a heading and cannot be the selected entry, so the selection starts one row
        // lower.
        QCOMPARE(content->selectedEntryRow(), 1);
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("recent"));

        // A single group of one entry still selects it.
        for (const char* name : {"two months", "ancient"})
            DMSql::exec(QStringLiteral("DELETE FROM entries WHERE name = ?;"), {QString::fromLatin1(name)});
        // The deletes went straight to the database. Leaving History and coming back makes the
        // list be fetched again.
        content->selectCategoryRow(CategoryListRows::Favorites);
        content->selectCategoryRow(CategoryListRows::History);
        // "future" is still in the table, so this also shows that the count follows the list and
        // not the table.
        QCOMPARE(content->countForEntriesList(), 1);
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("recent"));
    }

    void reloadKeepsTheSelection() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const auto home = MainWindowFixture::makeCategory(QStringLiteral("Home"));
        MainWindowFixture::makeEntry(QStringLiteral("mail"), work);
        // The only favorite, so selecting Favorites further down is enough to select it.
        const auto bank = MainWindowFixture::makeEntry(QStringLiteral("bank"), work, 0, true);
        MainWindowFixture::makeEntry(QStringLiteral("door"), home);
        content->reloadData();
        content->selectCategoryRow(6); // Work (after Home)
        content->selectEntry(bank);
        // Keys are compared, not pointers, so the check holds whether or not a reload makes new
        // entry objects.
        QCOMPARE(content->selectedEntry()->key(), bank->key());

        content->reloadData();
        // "bank" sorts before "mail", so on its own this could be the default choice in Work; the
        // category row is what shows that the reload did not fall back to Home at row 5.
        QCOMPARE(content->selectedCategoryRow(), 6);
        QCOMPARE(content->selectedEntry()->key(), bank->key());

        // Shown from Favorites, the entry comes back in its own category.
        content->selectCategoryRow(CategoryListRows::Favorites);
        QCOMPARE(content->selectedEntry()->key(), bank->key());
        content->reloadData();
        // The selection leaves row 0 for row 6, because the reload looks for the entry in Work and
        // does not return to Favorites.
        QCOMPARE(content->selectedCategoryRow(), 6);
        QCOMPARE(content->selectedEntry()->key(), bank->key());

        // The selected category deleted elsewhere: the first category; none left: Favorites.
        content->selectCategoryRow(5);
        // Home was at row 5 and Work at row 6. With Home gone, Work moves up to 5, so the row
        // number stays the same and only the name shows the change.
        home->destroy();
        content->reloadData();
        QCOMPARE(content->selectedCategoryRow(), 5);
        QCOMPARE(content->selectedCategory()->name(), QStringLiteral("Work"));
        work->destroy();
        content->reloadData();
        // With no categories left, the four fixed rows and the heading remain.
        QCOMPARE(content->categoryModel()->rowCount(), 5);
        QCOMPARE(content->selectedCategoryRow(), int(CategoryListRows::Favorites));
    }

    void detailPaneFollowsTheType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("view");
        QTest::newRow("entry") << 0 << int(DetailPane::View::Entry);
        QTest::newRow("note") << 1 << int(DetailPane::View::Note);
        QTest::newRow("image") << 2 << int(DetailPane::View::Image);
        // A type with no view of its own falls back to the ordinary entry view and can still be
        // edited.
        QTest::newRow("unknown type") << 7 << int(DetailPane::View::Entry);
    }
    void detailPaneFollowsTheType() {
        QFETCH(int, type);
        QFETCH(int, view);
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("shown"), work, type);
        content->reloadData();
        content->selectCategoryRow(5);
        QCOMPARE(int(content->detailPane()->currentView()), view);
        QVERIFY(content->canEditEntry());
        if (type == DMEntry::EntryTypeImage)
            QVERIFY(!content->detailPane()->imageViewController()->attachment()); // it has no picture
        // -1 clears the selection. This has to be done explicitly, since selecting the category
        // had already chosen the entry.
        content->selectEntryRow(-1);
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Empty);
        QVERIFY(!content->canEditEntry());
        QVERIFY(!content->selectedEntry());
    }

    void imageEntryShowsAndEditsItsPicture() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        const DMEntryPtr entry =
            MainWindowFixture::makeEntry(QStringLiteral("passport"), work, DMEntry::EntryTypeImage);
        DMFileAttachmentPtr picture(
            new DMFileAttachment(QStringLiteral("scan.png"), pngBytes(60, 40, Qt::red), QStringLiteral("image/png")));
        // Ties the picture to its entry before it is saved, so the stored row can be found by
        // entry_id.
        picture->setEntry_id(entry->key());
        picture->save();
        content->reloadData();
        content->selectCategoryRow(5);
        OLImageViewController* viewer = content->detailPane()->imageViewController();
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Image);
        // Loading may finish after the selection returns, so the test lets events run until it
        // has; only then can the size be checked.
        QTRY_VERIFY(viewer->isLoaded());
        QCOMPARE(viewer->imageView()->image().size(), QSize(60, 40));
        QVERIFY(!viewer->isEditing());
        // Edit, replace the picture, Done: the window stores it, as JPEG.
        content->editEntry();
        // editEntry() works as a switch: this first call opened editing, and the second one below
        // ends it and stores the picture.
        QVERIFY(viewer->isEditing());
        QImage replacement(30, 20, QImage::Format_RGB32);
        replacement.fill(Qt::green);
        // Hands the viewer a new picture and name directly, in place of a user choosing a file.
        viewer->didUpdateImageAndName(replacement, QStringLiteral("renewed"));
        content->editEntry();
        QVERIFY(!viewer->isEditing());
        const SqlRows rows =
            DMSql::rows(QStringLiteral("SELECT name, data FROM attachments WHERE entry_id = ?;"), {entry->key()});
        // Still one row: the new picture replaces the old one and is not added beside it.
        QCOMPARE(rows.size(), 1);
        const SqlRow& stored = rows.first();
        QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("renewed"));
        // These three bytes open a JPEG file. The picture was first saved as PNG, so finding them
        // shows that the new data was written.
        QVERIFY(stored.value(QStringLiteral("data")).toByteArray().startsWith("\xff\xd8\xff"));
    }

    void touchesAfterUnlock() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        for (const char* name : {"a", "b", "c"})
            MainWindowFixture::makeEntry(QString::fromLatin1(name), work);
        content->reloadData();
        content->selectCategoryRow(5); // shows "a": the first show
        // Shows "b", the second show. Two shows have now passed without a touch, so the table is
        // still empty.
        content->selectEntryRow(1);
        QCOMPARE(MainWindowFixture::rowCount(QStringLiteral("entry_touches")), 0);
        // Shows "c" with two shows already counted, which is the first one that is recorded.
        content->selectEntryRow(2);
        QCOMPARE(MainWindowFixture::rowCount(QStringLiteral("entry_touches")), 1);
        content->selectCategoryRow(CategoryListRows::Recents);
        // The touched entry is listed here, but looking at it in Recents must not record another
        // touch, so the number stays at 1.
        content->selectEntryRow(0);
        QCOMPARE(MainWindowFixture::rowCount(QStringLiteral("entry_touches")), 1);

        // After a lock the count starts again; Favorites first lets the very first show count.
        content->lockWindow();
        QCOMPARE(content->ignoreTouchedAt(), 0);
        // Emptied so that the single row counted at the end can only come from the show after the
        // lock.
        DMSql::exec(QStringLiteral("DELETE FROM entry_touches;"));
        DMSql::exec(QStringLiteral("UPDATE entries SET is_favorite = 1;"));
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        QCOMPARE(MainWindowFixture::rowCount(QStringLiteral("entry_touches")), 1);
    }

    void lastSelectedEntryIsOneRow() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("a"), work);
        const auto b = MainWindowFixture::makeEntry(QStringLiteral("b"), work);
        // An earlier row with no scope and an old value. The write must take this row over instead
        // of adding a second one with the same name.
        DMSql::exec(QStringLiteral("INSERT INTO preferences (id, scope, name, value) VALUES ('x', NULL, ?, 'old');"),
                    {OLSettingLastEntryGUID});
        content->reloadData();
        content->selectCategoryRow(5);
        content->selectEntryRow(1);
        content->selectEntryRow(0);
        content->selectEntryRow(1);
        const SqlRows rows = DMSql::rows(QStringLiteral("SELECT scope, value FROM preferences WHERE name = ?;"),
                                         {OLSettingLastEntryGUID});
        // After b, a, b there is one row, now with the application's scope and the key of the
        // entry selected last.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("scope")).toString(), KeyloftPaths::applicationIdentifier());
        QCOMPARE(rows.first().value(QStringLiteral("value")).toString(), b->key());
    }

    // A failed write of the last entry is logged; the selection still finishes.
    void failedLastEntryWriteLetsSelectionFinish() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("a"), work);
        content->reloadData();
        // Holding a transaction open is what makes the write fail while the selection itself can
        // still read.
        QVERIFY(db->manager()->beginTransaction()); // a second BEGIN is refused
        // Two warnings are expected: the open pattern takes the first, whatever its text, and the
        // next line names the second. The test fails if either does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
        QTest::ignoreMessage(QtWarningMsg, "Could not store the last selected entry");
        content->selectCategoryRow(5);
        // Ends the test's own transaction before the fixture is torn down.
        db->manager()->rollbackTransaction();
        QVERIFY(content->canEditEntry());
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Entry);
    }

    // Unfavouriting in Favorites takes the row out; renaming keeps the selection in place.
    void listsFollowObservedChanges() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeCategory(QStringLiteral("Home"));
        for (const char* name : {"a", "b"})
            MainWindowFixture::makeEntry(QString::fromLatin1(name), work, 0, true);
        content->reloadData();
        content->selectCategoryRow(CategoryListRows::Favorites);
        // No reloadData() follows: the list has to react to the change of the entry itself. "a"
        // leaves, and the selection passes to "b", which takes its row.
        content->selectedEntry()->setFavorite(false); // "a"
        QCOMPARE(entryNames(content->entries()), QStringList{"b"});
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("b"));
        // The change must reach the table too, not only the list on screen.
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM entries WHERE is_favorite = 1;")), 1);
        content->selectedEntry()->setFavorite(false);
        // Taking out the last row leaves nothing to select, so the detail pane empties as well.
        QVERIFY(content->entries().isEmpty());
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Empty);

        content->selectCategory(work); // row 6, after Home
        content->selectedCategory()->setName(QStringLiteral("Alpha"));
        // "Alpha" sorts before "Home", so the renamed category moves from row 6 to row 5 and the
        // selection moves with it.
        QCOMPARE(content->selectedCategoryRow(), 5);
        // The remembered row must follow the move too, or it would point at Home.
        QCOMPARE(content->lastSelectedCategoryRow(), 5);
        QCOMPARE(DMSql::count(QStringLiteral("SELECT COUNT(*) FROM categories WHERE name = 'Alpha';")), 1);
        content->selectEntryRow(1); // "b"
        content->selectedEntry()->setName(QStringLiteral("0 first"));
        // "0 first" sorts before "a", so the entry goes from row 1 to row 0 and stays selected.
        QCOMPARE(content->selectedEntryRow(), 0);
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("0 first"));
    }

    void lockEmptiesSearchAndLists() {
        const auto work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        MainWindowFixture::makeEntry(QStringLiteral("a"), work);
        content->reloadData();
        content->selectCategoryRow(5);
        // Gives the lock something to clear; an empty field would pass the check below without
        // proving anything.
        content->searchField()->setText(QStringLiteral("secret"));
        content->lockWindow();
        QVERIFY(content->searchField()->text().isEmpty());
        // The fixed rows stay after a lock; only the category rows go.
        QCOMPARE(content->categoryModel()->rowCount(), 5);
        QCOMPARE(content->entryModel()->rowCount(), 0);
        QVERIFY(!content->selectedEntry());
        QVERIFY(!content->canEditEntry());
        // No entry or category may still be observed once the lists are empty.
        QCOMPARE(content->modelObserver()->observedCount(), 0);
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Empty);
    }
};

// Lets the list in tst_main.cpp create the suite without seeing the class.
QObject* createListTests() {
    return new ListTests;
}

#include "tst_lists.moc"
