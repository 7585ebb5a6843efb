/*
 * Drives the main window's search through an EditWindowContent over a fixture database: text goes
 * into the search field as key events, and the checks read back the result rows, the selection,
 * the detail pane and the search state. The first tables check SearchRules as plain functions; the
 * later tests cover the background search and rows whose entries are read late. For each test
 * init() makes the fixture and then the content, and fill() adds the entries whose names the
 * expectations use. A test of the background search calls inBackground() after fill(), because
 * that replaces the content, and connects to the new search object afterwards.
 */
#include "mainwindow/CategoryListRows.h"
#include "platform/datamodel/DMEntry.h"
#include "mainwindow/DetailPane.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSql.h"
#include "mainwindow/EditWindowContent.h"
#include "util/KeyloftPaths.h"
#include "MainWindowFixture.h"
#include "mainwindow/MainWindowSearch.h"
#include "MainWindowTests.h"
#include "editor/NoteTextView.h"
#include "editor/OLNoteViewController.h"
#include "controls/OLEntriesSearchResultsGroupRow.h"
#include "controls/OLTableView.h"
#include "mainwindow/SearchRanking.h"
#include "mainwindow/SearchRules.h"

#include <QAction>
#include <QLineEdit>
#include <QtTest>

#include <memory>

// QTest stores table cells by meta type, so the enum is made known before addColumn and QFETCH use
// it in fieldAction().
Q_DECLARE_METATYPE(SearchRules::Action)

class SearchTests : public QObject {
    Q_OBJECT
private:
    // Declared before the content, which reads from it, and reset after it in cleanup(), so the
    // content is destroyed first either way.
    std::unique_ptr<MainWindowFixture> db;
    std::unique_ptr<EditWindowContent> content;
    // Lives as long as the test object, unlike the fixture and the content, which are made anew
    // for each test.
    RecordingAutolock autolock;
    // Both are set by fill(); a test that skips it finds whatever an earlier test left here.
    DMCategoryPtr work;
    DMCategoryPtr home;
    // The category rows are in name order: Home takes FirstCategory and Work the row below,
    // although fill() makes Work first.
    static constexpr int WorkRow = CategoryListRows::FirstCategory + 1; // after Home

    // Asked for on each use, since inBackground() replaces the content and its search with it.
    MainWindowSearch* search() { return content->search(); }
    // Types into the field as the user does: each edit runs the search.
    void type(const QString& text) {
        // Keys are inserted at the cursor, so text from an earlier call has to go first. "ban"
        // then makes three edits: b, ba, ban.
        content->searchField()->clear();
        QTest::keyClicks(content->searchField(), text);
    }
    // A window whose searches run in the background.
    void inBackground() {
        // The switch is static and on only while the new content is built, so contents made by
        // later tests search on the calling thread again.
        MainWindowSearch::setSearchesInBackground(true);
        content = std::make_unique<EditWindowContent>();
        MainWindowSearch::setSearchesInBackground(false);
        // The new content took no part in the reload that fill() did, so it reads its lists here.
        content->reloadData();
    }
    void clearField() {
        content->searchField()->clear();
        // Makes one empty step on purpose: a second one would turn canceledSearch() off again, and
        // clearingBringsBackTheEntrySelectedBefore() expects it to be on right after this.
        search()->searchEntries();
    }
    // Work: Bank (user name alice), Mail (pin 1234), a favourite Zoo whose note mentions the
    // bank; Home: Garden.
    void fill() {
        // The word bank is the name of one entry and part of a value in another, so the scopes can
        // be told apart. Zoo comes last by name but is a favourite, so the ranking can be told
        // from name order.
        work = MainWindowFixture::makeCategory(QStringLiteral("Work"));
        home = MainWindowFixture::makeCategory(QStringLiteral("Home"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Bank"), work),
                                    QStringLiteral("Username"), QStringLiteral("alice"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Mail"), work), QStringLiteral("PIN"),
                                    QStringLiteral("1234"));
        MainWindowFixture::addField(MainWindowFixture::makeEntry(QStringLiteral("Zoo"), work, 0, true),
                                    QStringLiteral("Notes"), QStringLiteral("next to the bank"));
        MainWindowFixture::makeEntry(QStringLiteral("Garden"), home);
        // init() built the content before these entries existed.
        content->reloadData();
    }

private slots:
    // QtTest calls this before each test function and each row of its table, so no row sees the
    // entries or the search state of the one before.
    void init() {
        db = std::make_unique<MainWindowFixture>();
        content = std::make_unique<EditWindowContent>();
    }
    void cleanup() {
        content.reset();
        db.reset();
    }

    // Three facts decide what a run of the search does: whether one is on, whether the last was
    // cleared and whether the field has text. Six of the eight combinations are listed; those with
    // both flags set are left out.
    void fieldAction_data() {
        QTest::addColumn<bool>("searching");
        QTest::addColumn<bool>("canceled");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<SearchRules::Action>("action");
        QTest::addColumn<bool>("searchingAfter");
        QTest::addColumn<bool>("canceledAfter");
        using A = SearchRules::Action;
        QTest::newRow("idle, text") << false << false << true << A::Run << true << false;
        QTest::newRow("idle, empty: beep") << false << false << false << A::Beep << false << false;
        QTest::newRow("searching, text") << true << false << true << A::Run << true << false;
        // The step leaves searching on and sets the canceled flag. That flag makes the next empty
        // run do nothing where an idle one would beep, and the empty run uses it up.
        QTest::newRow("searching, empty: clear") << true << false << false << A::Clear << true << true;
        QTest::newRow("cleared, empty: no beep") << false << true << false << A::Nothing << false << false;
        QTest::newRow("cleared, text keeps the flag") << false << true << true << A::Run << true << true;
    }
    void fieldAction() {
        QFETCH(bool, searching);
        QFETCH(bool, canceled);
        QFETCH(bool, hasText);
        QFETCH(SearchRules::Action, action);
        const SearchRules::Step step = SearchRules::step(searching, canceled, hasText);
        QCOMPARE(step.action, action);
        // QTEST reads the expected value from the named column, so the two "after" columns need no
        // QFETCH.
        QTEST(step.searching, "searchingAfter");
        QTEST(step.canceledSearch, "canceledAfter");
    }

    void scopeToggles() {
        using S = SearchRules::Scopes;
        // The last argument is the new state of the scope. S{} has names and values on, so turning
        // labels on gives all three.
        QCOMPARE(SearchRules::toggled(S{}, SearchRules::Labels, true), (S{true, true, true}));
        // At least one scope stays on: names taken from {true, false, false} would leave none, so
        // names and values both come back. Labels taken from {false, false, true} end the same
        // way.
        QCOMPARE(SearchRules::toggled(S{true, false, false}, SearchRules::Names, false), (S{true, true, false}));
        QCOMPARE(SearchRules::toggled(S{false, false, true}, SearchRules::Labels, false), (S{true, true, false}));
        // A tag that belongs to no scope changes nothing.
        QCOMPARE(SearchRules::toggled(S{}, 7, false), S{});
    }

    void resultsFollowTheScopes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("fields");
        QTest::addColumn<bool>("labels");
        QTest::addColumn<QStringList>("results");
        // Zoo matches through its note and Bank by its name, yet Zoo leads as the favourite.
        QTest::newRow("names and values, favourites first")
            << "bank" << true << true << false << QStringList{"Zoo", "Bank"};
        QTest::newRow("names only") << "bank" << true << false << false << QStringList{"Bank"};
        // The stored value is alice in small letters, so this row also shows that case does not
        // count.
        QTest::newRow("values only") << "ALICE" << false << true << false << QStringList{"Bank"};
        // "user" occurs in the label Username and in no name or value, so it finds Bank just when
        // labels are on.
        QTest::newRow("labels off by default") << "user" << true << true << false << QStringList{};
        QTest::newRow("labels") << "user" << false << false << true << QStringList{"Bank"};
        // No entry holds these characters, so with all scopes on the list must still be empty.
        // Read as SQL or as LIKE wildcards, the two texts would match entries.
        QTest::newRow("quotes and wildcards are text") << "%' OR 1=1 --" << true << true << true << QStringList{};
        QTest::newRow("underscore is text") << "_" << true << true << true << QStringList{};
    }
    void resultsFollowTheScopes() {
        QFETCH(QString, text);
        QFETCH(bool, byName);
        QFETCH(bool, fields);
        QFETCH(bool, labels);
        QFETCH(QStringList, results);
        fill();
        content->selectCategoryRow(WorkRow);
        // Indexed by scope tag: 0 names, 1 field values, 2 labels.
        const bool wanted[] = {byName, fields, labels};
        // For the "labels" row, labels go on first, then values and names go off, which leaves
        // labels alone. Counting up instead, names and values would go off first, both would come
        // back, and labels would make it three.
        for (int tag = 2; tag >= 0; --tag) // labels first, so that one scope stays on
            if (search()->scopeItem(tag)->isChecked() != wanted[tag])
                search()->scopeItem(tag)->trigger();
        QCOMPARE(search()->scopes(), (SearchRules::Scopes{byName, fields, labels}));
        type(text);

        QVERIFY(content->isSearching());
        QCOMPARE(entryNames(content->entries()), results);
        // The extra row is the heading at row 0. It is there without results too, so the first
        // result is at row 1.
        QCOMPARE(content->entryModel()->rowCount(), results.size() + 1);
        QVERIFY(content->entryModel()->mapping().isGroupRow(0));
        QCOMPARE(content->entryModel()->index(0, 0).data().toString(), QStringLiteral("Search Results"));
        QVERIFY(qobject_cast<OLEntriesSearchResultsGroupRow*>(content->entriesView()->itemDelegateForRow(0)));
        // During a search no category is selected, but the last one is remembered for the way
        // back.
        QCOMPARE(content->selectedCategoryRow(), -1);
        QCOMPARE(content->lastSelectedCategoryRow(), WorkRow);
        QCOMPARE(content->selectedEntryRow(), results.isEmpty() ? -1 : 1);
        QCOMPARE(content->detailPane()->currentView(),
                 results.isEmpty() ? DetailPane::View::Empty : DetailPane::View::Entry);
    }

    void clearingBringsBackTheEntrySelectedBefore() {
        fill();
        content->selectCategoryRow(WorkRow);            // Work
        content->selectEntry(content->entries().at(1)); // Mail
        // The first letter already selects Garden, so the entry to return to is the one from
        // before the first run, not the one selected when the last letter came.
        type(QStringLiteral("garden"));
        QCOMPARE(entryNames(content->entries()), QStringList{"Garden"});
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Garden"));

        clearField();
        QVERIFY(!content->isSearching());
        QVERIFY(search()->canceledSearch());
        QCOMPARE(content->selectedCategoryRow(), WorkRow);
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Mail"));
        // The return uses up the kept key.
        QVERIFY(search()->selectedGUIDPriorToSearch().isEmpty());
        QVERIFY(!content->entriesView()->itemDelegateForRow(0)); // row 0 is an entry again
        search()->searchEntries();                               // the empty action after a clear
        QVERIFY(!search()->canceledSearch());
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Mail"));
    }

    void clearingWithoutAnyEarlierEntrySelectsFavorites() {
        fill(); // nothing was ever selected: no last entry is stored
        // On the way the letter n finds Bank, Garden and Zoo; the whole text finds none, which
        // leaves the heading alone.
        type(QStringLiteral("nothing like it"));
        QCOMPARE(content->entryModel()->rowCount(), 1);
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Empty);
        clearField();
        // The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(content->selectedCategoryRow(), int(CategoryListRows::Favorites));
        QCOMPARE(entryNames(content->entries()), QStringList{"Zoo"});
        QVERIFY(!content->isSearching());
    }

    void choosingACategoryRowEndsTheSearch() {
        fill();
        content->selectCategoryRow(CategoryListRows::FirstCategory);
        type(QStringLiteral("a"));
        // No entry was selected by the test itself; choosing the category is enough to have one to
        // return to.
        QVERIFY(!search()->selectedGUIDPriorToSearch().isEmpty());
        content->selectCategoryRow(CategoryListRows::Recents);
        QVERIFY(!content->isSearching());
        // The user has moved on by choosing a row, so no key of an earlier entry may be left for a
        // later clear.
        QVERIFY(search()->selectedGUIDPriorToSearch().isEmpty());
        QCOMPARE(content->searchField()->text(), QStringLiteral("a")); // the field keeps its text
        QVERIFY(!content->entriesView()->itemDelegateForRow(0));
    }

    void turningOffTheLastScopeTurnsNamesAndValuesBackOn() {
        fill();
        content->selectCategoryRow(WorkRow);
        const int rows = content->entryModel()->rowCount();
        // Called directly and not through trigger(), so Qt flips no check mark; the marks checked
        // below are those the search set. The first call leaves values alone on, the second would
        // leave nothing and so restores both.
        search()->toggleSearchScope(search()->scopeItem(SearchRules::Names));
        search()->toggleSearchScope(search()->scopeItem(SearchRules::FieldValues));
        QCOMPARE(search()->scopes(), (SearchRules::Scopes{true, true, false}));
        QVERIFY(search()->scopeItem(SearchRules::Names)->isChecked());
        QVERIFY(search()->scopeItem(SearchRules::FieldValues)->isChecked());
        // With an empty field the lists stay as they are.
        QVERIFY(!content->isSearching());
        QCOMPARE(content->entryModel()->rowCount(), rows);

        // Labels are still off and nothing is found; the toggle then has to find Bank without
        // another key press.
        type(QStringLiteral("user"));
        QVERIFY(content->entries().isEmpty());
        search()->toggleSearchScope(search()->scopeItem(SearchRules::Labels)); // runs again
        QCOMPARE(entryNames(content->entries()), QStringList{"Bank"});
    }

    void reloadKeepsTheChosenResult() {
        fill();
        type(QStringLiteral("bank"));
        // The heading is row 0 and Zoo row 1. A new search selects row 1, so a choice of row 2
        // shows that the reload keeps it.
        content->selectEntryRow(2); // Bank, after the favourite Zoo
        content->reloadData();
        QVERIFY(content->isSearching());
        QCOMPARE(entryNames(content->entries()), (QStringList{"Zoo", "Bank"}));
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Bank"));
        QCOMPARE(content->selectedCategoryRow(), -1);
    }

    // The background search: its rows are those of the search on the calling thread, in its
    // order, its first rows begin them, and the first result is selected.
    void backgroundSearchGivesTheSameRows_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a letter") << "a";
        QTest::newRow("names and values") << "bank";
        QTest::newRow("a value") << "1234";
        QTest::newRow("nothing") << "nothing like it";
    }
    void backgroundSearchGivesTheSameRows() {
        QFETCH(QString, text);
        fill();
        // This content searches on the calling thread, and its rows are the measure for the
        // background content made next.
        type(text);
        const QStringList expected = entryNames(content->entries());
        inBackground();
        QList<QStringList> shown;
        // Copies the list at the moment of the signal, as more rows may follow by the time the
        // test looks.
        connect(search(), &MainWindowSearch::firstRowsShown, this, [&]() { shown << entryNames(content->entries()); });
        type(text);
        QTRY_VERIFY(!search()->isRunning());
        QCOMPARE(entryNames(content->entries()), expected);
        // One signal for the whole text, even when nothing is found: searches overtaken by the
        // next letter show no rows.
        QCOMPARE(shown.size(), 1);
        // The first rows may be part of the result: for "bank" both [Zoo] and [Zoo, Bank] pass,
        // [Bank] does not.
        QCOMPARE(expected.mid(0, shown.first().size()), shown.first());
        QVERIFY(content->isSearching());
        QCOMPARE(content->selectedEntryRow(), expected.isEmpty() ? -1 : 1);
    }

    // Letters typed while a search runs: only the last text's rows are ever shown, and a
    // clear stops the search under way.
    void staleSearchesAreNotShown() {
        fill();
        inBackground();
        QList<QStringList> shown;
        connect(search(), &MainWindowSearch::firstRowsShown, this, [&]() { shown << entryNames(content->entries()); });
        // The finished list is recorded along with the first rows, so rows of an older text would
        // be noticed at either point.
        connect(search(), &MainWindowSearch::searchFinished, this, [&]() { shown << entryNames(content->entries()); });
        type(QStringLiteral("ban")); // three edits before the first search ends
        QTRY_VERIFY(!search()->isRunning());
        QVERIFY(!shown.isEmpty());
        // Each recorded list must be a beginning of the final one, of whatever length.
        for (const QStringList& rows : std::as_const(shown))
            QCOMPARE(rows, QStringList({"Zoo", "Bank"}).mid(0, rows.size()));
        QCOMPARE(shown.last(), (QStringList{"Zoo", "Bank"}));

        shown.clear();
        QTest::keyClick(content->searchField(), Qt::Key_Backspace); // "ba", then cleared at once
        clearField();
        QTRY_VERIFY(!search()->isRunning());
        // A result already queued for this thread would arrive in a later turn of the event loop,
        // so events are handled a while longer before the list is checked.
        QTest::qWait(50);
        QVERIFY(shown.isEmpty());
        QVERIFY(!content->isSearching());
    }

    // While searching, the selected result becomes the last entry once the user stops.
    void lastEntryWaitsForTheUserToStop() {
        fill();
        // Reads the setting from the database on each call, so it tells what has been stored and
        // not what the window has in mind.
        const auto lastEntry = []() {
            return DMPreferences(DMSql::database())
                .value(KeyloftPaths::applicationIdentifier(), OLSettingLastEntryGUID)
                .toString();
        };
        content->selectCategoryRow(WorkRow);
        content->selectEntry(content->entries().at(1)); // Mail, stored at once
        const QString mail = content->selectedEntry()->key();
        QCOMPARE(lastEntry(), mail);
        type(QStringLiteral("garden"));
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Garden"));
        // Right after the typing the stored entry is still Mail; the next check waits for the
        // delayed write.
        QCOMPARE(lastEntry(), mail);
        QTRY_COMPARE(lastEntry(), content->selectedEntry()->key());
    }

    // Rows handed over as keys are read when first asked for, all of them when the whole list
    // is wanted; a row whose entry is gone since reads as a stand-in with its key.
    void unreadRowsAreReadWhenAskedFor() {
        fill();
        // The leading 1 is a condition that every row meets; the order after it fixes the indexes
        // used below.
        const QList<DMEntryPtr> all = DMEntry::getEntriesWhere(QStringLiteral("1 ORDER BY e.name;"));
        QCOMPARE(entryNames(all), (QStringList{"Bank", "Garden", "Mail", "Zoo"}));
        EntryListMapping mapping;
        mapping.setMode(EntryListMapping::Mode::Search);
        // One record and three keys make entries 0 to 3, shown at rows 1 to 4 below the heading:
        // entry n is at row n + 1.
        mapping.setEntries({all.at(0)});
        mapping.appendUnread({all.at(1)->key(), all.at(2)->key(), QStringLiteral("gone")});
        QVERIFY(mapping.hasUnreadRows());
        QCOMPARE(mapping.countForEntriesList(), 4);
        QCOMPARE(mapping.rowCount(), 5);
        QCOMPARE(mapping.keyAt(3), QStringLiteral("gone"));
        // readEntries() reads nothing and has null for an unread row. entryAtRow(2) then reads
        // entry 1 alone, and entries() reads the rest.
        QVERIFY(!mapping.readEntries().at(1));
        QCOMPARE(mapping.entryAtRow(2)->name(), QStringLiteral("Garden"));
        QVERIFY(mapping.readEntries().at(1) && !mapping.readEntries().at(2));
        // The missing entry keeps its place with an empty name, so the count and the row numbers
        // stay as they were.
        QCOMPARE(entryNames(mapping.entries()), (QStringList{"Bank", "Garden", "Mail", ""}));
        QVERIFY(!mapping.hasUnreadRows());
        QCOMPARE(mapping.entries().at(3)->key(), QStringLiteral("gone"));
    }

    // A search with more results than are handed over as records: all are counted and shown,
    // those further down read when the list asks for them.
    void longResultsAreReadWhenShown() {
        fill();
        // Fifty results more than are handed over as records, so the last rows start as keys.
        const int extra = SearchRanking::ReadRowsCount + 50;
        // The query counts from 1 to extra and inserts that many entries in one statement.
        // Three-digit padding makes name order number order up to 999; the last name is written
        // without padding below, which matches while extra has three digits.
        DMSql::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                   "INSERT INTO entries (id, name, category_id) "
                                   "SELECT lower(hex(randomblob(16))), printf('Many %03d', i), ? FROM n;"),
                    {extra, work->key()});
        content->reloadData();
        type(QStringLiteral("many"));
        QCOMPARE(content->countForEntriesList(), extra);
        // Checked before the lines below, since asking the model for a row's text reads that row.
        QVERIFY(content->entryModel()->mapping().hasUnreadRows());
        const int last = content->entryModel()->rowCount() - 1;
        QCOMPARE(content->entryModel()->index(last, 0).data().toString(), QStringLiteral("Many %1").arg(extra));
        content->selectEntryRow(last);
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Many %1").arg(extra));
        QCOMPARE(content->detailPane()->currentView(), DetailPane::View::Entry);
        QStringList expected;
        for (int i = 1; i <= extra; ++i)
            expected << QStringLiteral("Many %1").arg(i, 3, 10, QChar(u'0'));
        QCOMPARE(entryNames(content->entries()), expected);
    }

    // A reload while searching in the background reads the results before it returns, so the
    // chosen result stays chosen and no late rows move the selection.
    void backgroundReloadKeepsTheChosenResult() {
        fill();
        inBackground();
        type(QStringLiteral("bank"));
        QTRY_VERIFY(!search()->isRunning());
        content->selectEntryRow(2); // Bank, after the favourite Zoo
        content->reloadData();
        QCOMPARE(entryNames(content->entries()), (QStringList{"Zoo", "Bank"}));
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Bank"));
        // Leaves time for late rows; if they came, they would select the first result, Zoo.
        QTest::qWait(100);
        QVERIFY(!search()->isRunning());
        QCOMPARE(content->selectedEntry()->name(), QStringLiteral("Bank"));
    }

    void lockEndsTheSearch() {
        fill();
        content->selectCategoryRow(CategoryListRows::FirstCategory);
        type(QStringLiteral("bank"));
        QVERIFY(content->isSearching());
        content->lockWindow();
        QVERIFY(content->searchField()->text().isEmpty());
        QVERIFY(!content->isSearching());
        QVERIFY(search()->selectedGUIDPriorToSearch().isEmpty());
        QVERIFY(!search()->canceledSearch());
        // Even the heading is gone, unlike in a search without results, which has one row.
        QCOMPARE(content->entryModel()->rowCount(), 0);
        // After the unlock the lists come back without search results.
        content->reloadData();
        content->selectCategoryRow(WorkRow);
        QVERIFY(!content->isSearching());
        QCOMPARE(entryNames(content->entries()), (QStringList{"Bank", "Mail", "Zoo"}));
    }

    void hitInsideANoteOpensItsFind() {
        fill();
        // The text searched for stands in the second line, so the find has to go past the start of
        // the note.
        const DMEntryPtr note = DMEntry::entryWithNote(QStringLiteral("Locker\ncombination 12-34-56"));
        note->setCategory(work);
        note->save();
        content->reloadData();
        content->selectCategoryRow(WorkRow);
        type(QStringLiteral("COMBINATION"));
        content->selectEntry(note);
        OLNoteViewController* editor = content->detailPane()->noteEditor();
        QVERIFY(editor->entry());
        // Compared by key, as the list may hold a record of its own for this note.
        QCOMPARE(editor->entry()->key(), note->key());
        QVERIFY(!editor->searchInNoteBox()->isHidden());
        // The find field keeps the capitals that were typed while the selection has the note's
        // small letters: the find ignores case.
        QCOMPARE(editor->searchInNoteField()->text(), QStringLiteral("COMBINATION"));
        QCOMPARE(editor->noteTextView()->textCursor().selectedText(), QStringLiteral("combination"));
    }
};

// The object has no parent, so it belongs to the caller.
QObject* createSearchTests() {
    return new SearchTests;
}

#include "tst_search.moc"
