/*
 * Saves entries into a fixture database, runs a plain text export to a file and compares that file
 * with the expected bytes or entry names. The tests cover the exact layout, the sort order of a
 * whole-database export and the kept order of an explicit list. Each test makes its ExportFixture
 * before adding entries, and a RecordingDelegate notes the events of the run.
 */
#include "platform/datamodel/DMCategory.h"
#include "ExportTestSupport.h"
#include "ExportTests.h"
#include "export/OLPlainTextExportOperation.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// No list means the whole database, while an empty list means no entries at all, so the two cases
// need different constructors.
std::shared_ptr<OLPlainTextExportOperation> textExport(const QString& path,
                                                       std::optional<QList<DMEntryPtr>> entries = std::nullopt) {
    return entries ? std::make_shared<OLPlainTextExportOperation>(QUrl::fromLocalFile(path), *entries)
                   : std::make_shared<OLPlainTextExportOperation>(QUrl::fromLocalFile(path));
}

// The "Entry: " lines of a listing.
QStringList entryLines(const QByteArray& text) {
    QStringList names;
    // The prefix is 7 characters long, so "Entry: Bank" gives "Bank".
    for (const QString& line : QString::fromUtf8(text).split(u'\n'))
        if (line.startsWith(QStringLiteral("Entry: ")))
            names << line.mid(7);
    return names;
}

} // namespace

void TestPlainTextExport::listing() {
    ExportFixture fixture;
    addEntry("Bank", "Finance", {{"Username", "jo"}, {"Website", ""}});
    addEntry("", "", {{"", "value without label"}, {"PIN", "1234"}});
    addEntry("", "Notes", {{"", "three\nline\ntext"}}, false, DMEntry::EntryTypeNote);
    // Percent markers in a name, label and value must reach the file unchanged; text built by
    // chained arg() calls would replace them.
    addEntry("%1 and %2", "Finance", {{"%1", "%2"}});

    const QString path = fixture.path(QStringLiteral("listing.txt"));
    StatisticsCollector statistics;
    RecordingDelegate delegate;
    runQueued(textExport(path), delegate);
    QCOMPARE(delegate.events, (QStringList{"started", "completed"}));
    QCOMPARE(statistics.names, QStringList{"action-84/3"});
    const QByteArray separator(40, '-');
    QCOMPARE(readAll(path), separator +
                                "\nEntry: Unnamed Entry\nCategory: Unnamed Category\n"
                                "Unnamed Field: value without label\nPIN: 1234\n\n" +
                                separator + "\nEntry: %1 and %2\nCategory: Finance\n%1: %2\n\n" + separator +
                                "\nEntry: Bank\nCategory: Finance\nUsername: jo\nWebsite: Blank Field\n\n" + separator +
                                "\nEntry: Unnamed Entry\nCategory: Notes\nNote: three\nline\ntext\n\n");
}

void TestPlainTextExport::wholeDatabaseInPages_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("empty database") << 0;
    QTest::newRow("one full page") << 10;
    QTest::newRow("three pages, the last one short") << 25;
}

void TestPlainTextExport::wholeDatabaseInPages() {
    QFETCH(int, count);
    ExportFixture fixture;
    // Saved in a shuffled order; written by category, then name, both case-insensitive.
    QStringList expected;
    QList<int> order;
    for (int i = 0; i < count; ++i) {
        // Two padded digits make text order match number order: "entry 02" sorts before "entry
        // 10".
        expected << QStringLiteral("entry %1").arg(i, 2, 10, QLatin1Char('0'));
        order << i;
    }
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    // With 25 entries, 0 to 11 go to "alpha" and 12 to 24 to "Beta". A case-sensitive sort would
    // put "Beta" and the upper-case names first and fail.
    for (int i : order)
        addEntry(i % 2 ? expected[i].toUpper() : expected[i], i < count / 2 ? "alpha" : "Beta", {});
    for (int i = 1; i < count; i += 2)
        expected[i] = expected[i].toUpper();

    const QString path = fixture.path(QStringLiteral("all.txt"));
    RecordingDelegate delegate;
    runQueued(textExport(path), delegate);
    QCOMPARE(delegate.events, (QStringList{"started", "completed"}));
    QCOMPARE(entryLines(readAll(path)), expected);
    // No entry lines could still mean stray text, so the empty database is also checked for an
    // empty file.
    if (count == 0)
        QCOMPARE(readAll(path), QByteArray());
}

void TestPlainTextExport::listKeepsItsOrder() {
    ExportFixture fixture;
    const DMEntryPtr a = addEntry("a", "A", {});
    const DMEntryPtr b = addEntry("b", "B", {});
    addEntry("c", "C", {});
    const QString path = fixture.path(QStringLiteral("list.txt"));
    RecordingDelegate delegate;
    runQueued(textExport(path, QList<DMEntryPtr>{b, a}), delegate);
    QCOMPARE(entryLines(readAll(path)), (QStringList{"b", "a"}));

    // Same path again: the earlier listing must be gone, and the saved entries must not be
    // exported instead.
    RecordingDelegate none;
    runQueued(textExport(path, QList<DMEntryPtr>{}), none);
    QCOMPARE(none.events, (QStringList{"started", "completed"}));
    QCOMPARE(readAll(path), QByteArray());
}
