/*
 * Checks the row arithmetic behind the entry and category lists, and the rule that decides when a
 * touch is recorded. The tables drive the tests: a slot ending in _data() fills the rows, and Qt
 * Test runs the slot of the same name once for each row, reading the columns with QFETCH. Entry
 * cases get a new mapping from mappingFor() each time, so no case depends on the one before it.
 */
#include "mainwindow/CategoryListRows.h"
#include "mainwindow/EntryListMapping.h"
#include "MainWindowTests.h"
#include "mainwindow/TouchRule.h"

#include <QtTest>

namespace {
// Three entries "a", "b", "c"; History: heading, a, b, heading, c.
EntryListMapping mappingFor(EntryListMapping::Mode mode) {
    QList<DMEntryPtr> entries;
    for (const char* name : {"a", "b", "c"}) {
        auto entry = DMEntryPtr::create();
        // Comes before setName(), so the name is already set with notification off.
        entry->setNotifyObservers(false);
        entry->setName(QString::fromLatin1(name));
        entries.append(entry);
    }
    EntryListMapping mapping;
    mapping.setMode(mode);
    // Only History is given its headings here. Normal and Search get the same plain entries, so
    // the Search heading expected at row 0 has to come from the mapping itself.
    if (mode == EntryListMapping::Mode::History)
        mapping.setHistoryList({EntryListItem::heading(QStringLiteral("Within last 30 days")),
                                EntryListItem::of(entries[0]), EntryListItem::of(entries[1]),
                                EntryListItem::heading(QStringLiteral("Older than a year")),
                                EntryListItem::of(entries[2])});
    else
        mapping.setEntries(entries);
    return mapping;
}
} // namespace

class ListRuleTests : public QObject {
    Q_OBJECT
private slots:
    void entryRows_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("shown"); // entry name, "#heading text", or "" for none
        QTest::addColumn<bool>("group");
        using M = EntryListMapping::Mode;
        QTest::newRow("normal first") << int(M::Normal) << 0 << "a" << false;
        QTest::newRow("normal last") << int(M::Normal) << 2 << "c" << false;
        // Row 3 equals the row count, so it is the first row past the end; -1 covers the other
        // side.
        QTest::newRow("normal past end") << int(M::Normal) << 3 << "" << false;
        QTest::newRow("normal negative") << int(M::Normal) << -1 << "" << false;
        // One heading pushes each entry down by one: "c" has index 2 and sits at row 3, and row 4
        // is already outside.
        QTest::newRow("search heading") << int(M::Search) << 0 << "#Search Results" << true;
        QTest::newRow("search first entry") << int(M::Search) << 1 << "a" << false;
        QTest::newRow("search last entry") << int(M::Search) << 3 << "c" << false;
        QTest::newRow("search past end") << int(M::Search) << 4 << "" << false;
        QTest::newRow("history heading") << int(M::History) << 0 << "#Within last 30 days" << true;
        QTest::newRow("history entry") << int(M::History) << 2 << "b" << false;
        // The second heading takes row 3, between b at row 2 and c at row 4. Five rows in all make
        // 5 the first one outside.
        QTest::newRow("history second heading") << int(M::History) << 3 << "#Older than a year" << true;
        QTest::newRow("history past end") << int(M::History) << 5 << "" << false;
    }
    void entryRows() {
        QFETCH(int, mode);
        QFETCH(int, row);
        QFETCH(QString, shown);
        QFETCH(bool, group);
        const EntryListMapping mapping = mappingFor(EntryListMapping::Mode(mode));
        // Worked out from the mapping's own row count, because it decides whether a warning must
        // be announced. ignoreMessage() has to come before the call that warns, and an announced
        // warning that never arrives fails the test.
        const bool outside = row < 0 || row >= mapping.rowCount();
        if (outside)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Out of bounds")));
        const EntryListItem item = mapping.itemAtRow(row);
        if (shown.startsWith(QLatin1Char('#'))) {
            QVERIFY(item.isHeader());
            QCOMPARE(item.header, shown.mid(1));
        } else if (shown.isEmpty()) {
            QVERIFY(item.isEmpty());
        } else {
            QVERIFY(item.entry);
            QCOMPARE(item.entry->name(), shown);
            // The way back must agree with the way there: the entry found at a row has to report
            // that same row, headings counted.
            QCOMPARE(mapping.rowForEntry(item.entry), row);
        }
        const bool history = EntryListMapping::Mode(mode) == EntryListMapping::Mode::History;
        // Each announcement covers one message, so the second lookup needs its own. It is made for
        // History only: isGroupRow() is expected to stay quiet outside the range in the other two
        // modes.
        if (outside && history)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Out of bounds")));
        QCOMPARE(mapping.isGroupRow(row), group);
    }

    // The number under the list is the number of entries shown, whatever the headings.
    void countsAndRowCounts() {
        // The same three entries give 3 rows plain, 3 + 1 with the search heading and 3 + 2 with
        // the two History headings.
        QCOMPARE(mappingFor(EntryListMapping::Mode::Normal).rowCount(), 3);
        QCOMPARE(mappingFor(EntryListMapping::Mode::Search).rowCount(), 4);
        QCOMPARE(mappingFor(EntryListMapping::Mode::History).rowCount(), 5);
        for (auto mode :
             {EntryListMapping::Mode::Normal, EntryListMapping::Mode::Search, EntryListMapping::Mode::History})
            QCOMPARE(mappingFor(mode).countForEntriesList(), 3);
    }

    void categoryRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("group");
        QTest::addColumn<int>("categoryIndex");
        // The index is the row minus 5 and is not clamped, so the fixed rows run from -5 up to -1
        // for the heading.
        QTest::newRow("favorites") << 0 << "FavoritesCell" << false << -5;
        QTest::newRow("recents") << 1 << "RecentsCell" << false << -4;
        QTest::newRow("journal") << 2 << "JournalCellView" << false << -3;
        QTest::newRow("history") << 3 << "HistoryCellView" << false << -2;
        QTest::newRow("heading") << 4 << "CategoriesGroupCell" << true << -1;
        QTest::newRow("first category") << 5 << "CategoryCell" << false << 0;
        // 7 - 5 = 2, the third category counted from zero.
        QTest::newRow("third category") << 7 << "CategoryCell" << false << 2;
    }
    void categoryRows() {
        QFETCH(int, row);
        QFETCH(QString, identifier);
        QFETCH(bool, group);
        QFETCH(int, categoryIndex);
        QCOMPARE(CategoryListRows::cellIdentifier(row), identifier);
        QCOMPARE(CategoryListRows::isGroupRow(row), group);
        QCOMPARE(CategoryListRows::categoryIndexForRow(row), categoryIndex);
        // A row is a category exactly when its index is not negative; the heading at row 4 gives
        // -1 and so does not count.
        QCOMPARE(CategoryListRows::isCategoryRow(row), categoryIndex >= 0);
    }

    // "third show" is the plain case that records a touch. The refusals for Recents, reloading,
    // the button and the search field use a count of 9, so a low count cannot be what stops them.
    void touchRule_data() {
        QTest::addColumn<bool>("reloading");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("categoryRow");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("searchField");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("touch");
        QTest::newRow("third show") << false << 2 << 5 << false << false << false << true;
        // The number is how many shows came before this one: 0 and 1 are refused, and 2, the third
        // show, is the first to pass.
        QTest::newRow("first show") << false << 0 << 5 << false << false << false << false;
        QTest::newRow("second show") << false << 1 << 5 << false << false << false << false;
        QTest::newRow("recents") << false << 9 << 1 << false << false << false << false;
        QTest::newRow("reloading") << true << 9 << 5 << false << false << false << false;
        QTest::newRow("button focused") << false << 9 << 5 << true << false << false << false;
        QTest::newRow("typing a search") << false << 9 << 5 << false << true << false << false;
        // An image gets past both reloading and a focused button, but the next row shows that it
        // does not get past Recents.
        QTest::newRow("image while reloading") << true << 9 << 5 << true << false << true << true;
        QTest::newRow("image in recents") << false << 9 << 1 << false << false << true << false;
    }
    void touchRule() {
        QFETCH(bool, reloading);
        QFETCH(int, shown);
        QFETCH(int, categoryRow);
        QFETCH(bool, button);
        QFETCH(bool, searchField);
        QFETCH(bool, image);
        QFETCH(bool, touch);
        // The values are matched by position, and button and searchField are neighbouring bools,
        // so swapping them would still compile.
        QCOMPARE(shouldRecordTouch({reloading, shown, categoryRow, button, searchField, image}), touch);
    }
};

// The class is defined only in this source file, so the list of suites in tst_main.cpp refers to
// this function instead.
QObject* createListRuleTests() {
    return new ListRuleTests;
}

#include "tst_listrules.moc"
