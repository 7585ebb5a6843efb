/*
 * Drives the CSV export through an operation queue and judges the file it leaves, in its two
 * formats. One test imports the file into a second database and compares the entries, one compares
 * the exact bytes, and one checks which entries are written and in what order. The export works on
 * the current database, so a fixture has to exist before entries are added. Expected values sit in
 * the data functions, and QTEST compares against the column it names.
 */
#include "platform/datamodel/DMCategory.h"
#include "ExportTestSupport.h"
#include "ExportTests.h"
#include "import/ImportOperation.h"
#include "export/OLCSVExportOperation.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QCoreApplication>
#include <QTest>

namespace {

// Keeps the outcome of an import for the test to poll: either `completed` becomes true or `error`
// gets a text.
class ImportWaiter : public ImportOperationDelegate {
public:
    void importEncounteredError(const Error& e) override { error = e.toString(); }
    void importCompleted() override { completed = true; }
    bool completed = false;
    QString error;
};

// Every entry of the current database in `order`, one line each: kind, name, category and
// its icon, favourite, icon, then the fields in order as label=value.
QStringList describeEntries(SealbaseManager* db, const QString& order) {
    QStringList lines;
    // The left join keeps entries without a category; their category name and icon are null and
    // print as empty text. ORDER BY takes no bound parameter, so `order` goes into the statement
    // as text and must be a column expression.
    const SqlRows entries = db->rowsFor(
        QStringLiteral("SELECT e.id, e.type, e.name, c.name AS category, c.image AS category_image, e.is_favorite, "
                       "e.image FROM entries e LEFT JOIN categories c ON c.id = e.category_id ORDER BY %1;")
            .arg(order));
    for (const SqlRow& entry : entries) {
        QStringList fields;
        // Fields follow their stored index, so a change of order in the file or the import shows
        // up as a different line.
        for (const SqlRow& field :
             db->rowsFor(QStringLiteral("SELECT t.name, f.value FROM fields f LEFT JOIN types t ON t.id = f.type_id "
                                        "WHERE f.entry_id = ? ORDER BY f.idx;"),
                         {entry.value(QStringLiteral("id"))}))
            fields << field.value(QStringLiteral("name")).toString() + u'=' +
                          field.value(QStringLiteral("value")).toString();
        // The arg() call with several strings fills the places in one pass, so a "%1" inside a
        // name or value is not replaced again.
        lines << QStringLiteral("%1 '%2' in '%3' (%4) fav %5 icon '%6': %7")
                     .arg(entry.value(QStringLiteral("type")).toInt() == DMEntry::EntryTypeNote ? "note" : "entry",
                          entry.value(QStringLiteral("name")).toString(),
                          entry.value(QStringLiteral("category")).toString(),
                          entry.value(QStringLiteral("category_image")).toString(),
                          entry.value(QStringLiteral("is_favorite")).toString(),
                          entry.value(QStringLiteral("image")).toString(), fields.join(QStringLiteral("; ")));
    }
    return lines;
}

// No `entries` means the whole database, while an empty list means no entries. The two must stay
// distinct, which is why the parameter is an optional and not a plain list.
std::shared_ptr<OLCSVExportOperation> csvExport(const QString& path, bool orlithCSV,
                                                std::optional<QList<DMEntryPtr>> entries = std::nullopt) {
    auto operation = entries ? std::make_shared<OLCSVExportOperation>(QUrl::fromLocalFile(path), *entries)
                             : std::make_shared<OLCSVExportOperation>(QUrl::fromLocalFile(path));
    operation->setOrlithCSV(orlithCSV);
    return operation;
}

} // namespace

void TestCSVExport::roundTrip_data() {
    QTest::addColumn<bool>("orlithCSV");
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<QStringList>("imported");

    // Entries are expected in the order of their categories: none, Finance, Notes, Web Logins.
    // That is not the order in which the test adds them, where the mail entry comes first.
    const QString none = "entry '' in '' () fav 0 icon '': "; // still without a category
    const QString bank = "entry 'Bank' in 'Finance' (category_default) fav 0 icon '': "
                         "Home Address=1 Main St\nSpringfield; Password=  spaced  ";
    const QString note =
        "note 'Line one' in 'Notes' (category_default) fav 1 icon '': Note=Line one\nuses | bars, \"quoted\"";
    const QString mail = "entry 'Mail, personal' in 'Web Logins' (category_web) fav 1 icon 'entry_email': ";
    // The fields come back sorted by label, Password before User Name, though User Name was added
    // first. This format keeps the two passwords as separate fields.
    QTest::newRow("Keyloft CSV") << true << "action-83/3"
                                 << QStringList{none, bank, note,
                                                mail + "Password=p\"w,d|x; Password=second; "
                                                       "User Name=me@example.com; Web Site=https://mail.example.com"};
    // Here the two passwords come back as a single field, joined by a line break.
    QTest::newRow("plain CSV") << false << "action-82/3"
                               << QStringList{none, bank, note,
                                              mail + "Password=p\"w,d|x\nsecond; "
                                                     "User Name=me@example.com; Web Site=https://mail.example.com"};
}

void TestCSVExport::roundTrip() {
    QFETCH(bool, orlithCSV);
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("export.csv"));
    {
        // The source database lives in this inner block and is gone before the target is created,
        // so the imported entries can come from the file alone.
        DataModelFixture source(false);
        const DMEntryPtr mail = addEntry("Mail, personal", "Web Logins",
                                         {{"User Name", "me@example.com"},
                                          {"Password", "p\"w,d|x"},
                                          {"Password", "second"},
                                          {"Web Site", "https://mail.example.com"}},
                                         true);
        // addEntry has already saved the entry, so the icon needs a second save to reach the
        // database.
        mail->setImage(QStringLiteral("entry_email"));
        mail->save();
        const DMCategoryPtr web = DMCategory::categoryWithName(QStringLiteral("Web Logins"));
        web->setImage(QStringLiteral("category_web"));
        web->save();
        addEntry("Bank", "Finance", {{"Home Address", "1 Main St\nSpringfield"}, {"Password", "  spaced  "}});
        const DMEntryPtr note = DMEntry::entryWithNote(QStringLiteral("Line one\nuses | bars, \"quoted\""));
        // A note takes its name from the first line of its text, here "Line one". The text also
        // holds a line break, a bar, a comma and quotes, which the CSV quoting has to carry.
        note->setCategory(DMCategory::categoryWithName(QStringLiteral("Notes")));
        note->setFavorite(true);
        note->save();
        // An entry with no name, category or fields must still get a row and survive the import.
        addEntry("", "", {});

        StatisticsCollector statistics;
        RecordingDelegate delegate;
        runQueued(csvExport(path, orlithCSV), delegate);
        QCOMPARE(delegate.events, (QStringList{"started", "completed"}));
        QTEST(statistics.names.join(u','), "statistics");
    }
    DataModelFixture target(false);
    auto import = std::make_shared<ImportOperation>(QUrl::fromLocalFile(path), nullptr);
    import->setUseKeyloftCSV(orlithCSV);
    // The import holds a plain pointer to the waiter. Declared before the queue, the waiter is
    // destroyed after it.
    ImportWaiter waiter;
    import->setDelegate(&waiter);
    OperationQueue queue(QStringLiteral("import"));
    queue.addOperation(import);
    queue.waitUntilAllOperationsAreFinished();
    // A finished queue does not mean the delegate has been told: its calls may still wait for the
    // event loop, which this macro keeps running until one arrives or 20 seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(waiter.completed || !waiter.error.isEmpty(), 20000);
    // Comparing with an empty text makes a failing test print the import's own message.
    QCOMPARE(waiter.error, QString());
    // The row id follows the order of insertion, so this compares the order of the rows in the
    // file as well.
    QTEST(describeEntries(target.manager(), QStringLiteral("e.rowid")), "imported");
}

// Five fixed columns come first, then one column per label sorted without regard to case (alpha,
// Beta, Home Address), then the column for note text. "Home Address" has a column although no
// entry uses it.
void TestCSVExport::cells_data() {
    QTest::addColumn<bool>("orlithCSV");
    QTest::addColumn<QByteArray>("written");

    // The notes' label is in the note mode and a label named like the note column is no
    // reserved column: both headers say which label they are.
    const QByteArray header = "Entry,\"Entry Icon\",Category,\"Category Icon\",Favorite,"
                              "alpha,Beta,\"Home Address\",\"Note [note]\",\"Note Entry [text]\",Zeta,Note Entry\n";
    // Values under one label are joined by "|", and a bar inside a value is escaped: "a|b" and "c"
    // give a\|b|c. A blank value before the first filled one is dropped, so Zeta's two spaces and
    // "x" give "x"; a blank one after it is kept, as in Beta. The note's text is escaped but its
    // name is not.
    QTest::newRow("Keyloft CSV") << true
                                 << header + "Card,,Bank,category_default,1,a\\|b|c,\"y|  \",,,n,x,\n"
                                             "\"memo | text\",,Bank,category_default,0,,,,,,,\"memo \\| text\"\n";
    // Values under one label are joined by a line break and bars stay as they are, so "a|b" and
    // "c" become a quoted cell of two lines.
    QTest::newRow("plain CSV") << false
                               << header + "Card,,Bank,category_default,1,\"a|b\nc\",\"y\n  \",,,n,x,\n"
                                           "\"memo | text\",,Bank,category_default,0,,,,,,,\"memo | text\"\n";
}

void TestCSVExport::cells() {
    QFETCH(bool, orlithCSV);
    ExportFixture fixture;
    DMType::typeWithName(QStringLiteral("Home Address")); // a label no entry uses
    addEntry("Card", "Bank",
             {{"Zeta", "  "},
              {"alpha", "a|b"},
              {"Beta", "y"},
              {"Zeta", "x"},
              {"alpha", "c"},
              {"Beta", "  "},
              {"Note Entry", "n"}},
             true);
    const DMEntryPtr note = DMEntry::entryWithNote(QStringLiteral("memo | text"));
    note->setCategory(DMCategory::categoryWithName(QStringLiteral("Bank")));
    note->save();

    const QString path = fixture.path(QStringLiteral("cells.csv"));
    RecordingDelegate delegate;
    runQueued(csvExport(path, orlithCSV), delegate);
    QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
    QTEST(readAll(path), "written");
}

void TestCSVExport::scope_data() {
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("names");

    // The whole database is sorted by category without regard to case: X, y, Z gives c, B, a.
    // Sorting by name would give a, B, c, and a case-sensitive sort would put Z before y.
    QTest::newRow("whole database") << "whole" << QStringList{"c", "B", "a"};
    // A list keeps the order it was given in; sorted by category, it would be c, a.
    QTest::newRow("a list, in its order") << "list" << QStringList{"a", "c"};
    QTest::newRow("an empty list") << "empty" << QStringList{};
}

void TestCSVExport::scope() {
    QFETCH(QString, scope);
    ExportFixture fixture;
    const DMEntryPtr b = addEntry("B", "y", {});
    const DMEntryPtr a = addEntry("a", "Z", {});
    const DMEntryPtr c = addEntry("c", "X", {});
    // Stays without a value for "whole", which selects the constructor that takes no list.
    std::optional<QList<DMEntryPtr>> entries;
    if (scope == u"list")
        entries = QList<DMEntryPtr>{a, c};
    else if (scope == u"empty")
        entries = QList<DMEntryPtr>{};

    const QString path = fixture.path(QStringLiteral("scope.csv"));
    const auto operation = csvExport(path, true, entries);
    RecordingDelegate delegate;
    runQueued(operation, delegate);
    QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
    // Splitting at line breaks and commas is enough here because these entries have plain names
    // and no fields, so no cell is quoted across lines.
    QStringList lines = QString::fromUtf8(readAll(path)).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.value(0).startsWith(QStringLiteral("Entry,")));
    QStringList names;
    for (const QString& line : lines.mid(1))
        names << line.section(u',', 0, 0);
    QTEST(names, "names");
    QVERIFY(!operation->entries()); // the list is released with the run
}
