/*
 * Runs ImportOperation on CSV files written for each test and checks what the delegate hears, what
 * the database holds afterwards and which error is reported. makeImport() builds an operation,
 * run() carries it out with a RecordingDelegate, and column(), importedEntries() and snapshot()
 * read back the result. The rule behind most tests is that an import is all or nothing: successful
 * ones are compared entry by entry, failed ones by a snapshot taken before and after. SQLite
 * triggers force failures and pauses at chosen rows inside the import's transaction.
 */
#include "import/CSVReader.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMSchema.h"
#include "support/DataModelFixture.h"
#include "import/ImportOperation.h"
#include "import/ImportServiceErrorDomain.h"
#include "support/ImportTestSupport.h"
#include "ImportTests.h"
#include "platform/datamodel/KeyloftCSVFormat.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/PropertyList.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ImportTestSupport;

namespace {

// The operation is returned before it runs, so a test can still change it, for example set the
// icon manifest path, and then pass it to run().
std::shared_ptr<ImportOperation> makeImport(const QString& path, bool keyloftCSV) {
    auto operation = std::make_shared<ImportOperation>(QUrl::fromLocalFile(path), nullptr);
    operation->setUseKeyloftCSV(keyloftCSV);
    return operation;
}

// One record of the round trip, written the way the exporter writes it.
struct SourceEntry {
    QString name, icon, category, categoryIcon;
    bool favorite = false;
    QMap<QString, QStringList> values; // by label
    QString note;
};

// Escaping has two layers that must go on in this order: first the separator between values inside
// a cell, then the CSV quoting around the whole cell. Reading takes them off in reverse.
QByteArray keyloftCSV(const QStringList& labels, const QList<SourceEntry>& entries) {
    using namespace KeyloftCSVFormat;
    QString text = headerCells(labels).join(u',') + u'\n';
    for (const SourceEntry& entry : entries) {
        QStringList cells{entry.name, entry.icon, entry.category, entry.categoryIcon};
        // Each label gets a cell in each record. A label the entry has no values for gives an
        // empty list here, which keeps the columns in line with the header.
        for (const QString& label : labels)
            cells << joinValues(entry.values.value(label), true);
        // A note is one text, not a list, so it is not joined; only the separators inside it are
        // escaped.
        cells << escapeInnerFieldSeparator(entry.note);
        for (QString& cell : cells)
            cell = escapeForCSV(cell);
        // The favorite flag is the fifth column. It is inserted last so that the escaping loop
        // above does not touch it; moving this line up would send it through that loop.
        cells.insert(4, entry.favorite ? QStringLiteral("1") : QStringLiteral("0"));
        text += cells.join(u',') + u'\n';
    }
    return text.toUtf8();
}

} // namespace

// QTest calls init() before and cleanup() after each test function, and also around each row of a
// table.
void TestImportOperation::init() {
    setUp();
}

void TestImportOperation::cleanup() {
    cleanUp();
}

void TestImportOperation::keyloftCSVRoundTrip() {
    const QStringList labels{"Home Address", "Password", "Unused Label", "User Name", "Web Site"}; // as written
    // Each entry carries its own trouble: separators and quotes inside values, an unknown icon,
    // line breaks and outer spaces, a note with a label value, an entry with nothing in it, and a
    // value ending with a backslash.
    const QList<SourceEntry> source{
        {"Mail, personal",
         "entry_email",
         "Web Logins",
         "category_web",
         true,
         {{"User Name", {"me@example.com"}},
          {"Password", {"p\"w,d|x", "second"}},
          {"Web Site", {"https://mail.example.com"}}},
         {}},
        {"Bank",
         "not_an_icon",
         "Finance",
         "",
         false,
         {{"Home Address", {"1 Main St\nSpringfield"}}, {"Password", {"  spaced  "}}},
         {}},
        {"Own name", "", "Notes", "", true, {{"Password", {"ignored"}}}, "Line one\nuses | bars, \"quoted\""},
        {"", "", "", "", false, {}, {}},
        {"Second login", "", "Web Logins", "category_bank", false, {{"Web Site", {"a\\", "b"}}}, {}},
    };
    const QString path = writeFile(QStringLiteral("round.csv"), keyloftCSV(labels, source));
    QStringList statistics;
    // The messenger is shared by the whole process, so the sink has to be in place before the
    // import runs.
    MVStatisticsMessenger::sharedMessenger().setSink(
        [&](const QString& name, int type) { statistics << QStringLiteral("%1/%2").arg(name).arg(type); });

    RecordingDelegate delegate;
    QVERIFY(run(makeImport(path, true), delegate));
    QCOMPARE(delegate.events.last(), QStringLiteral("completed"));

    // Both entries in 'Web Logins' show category_bank, although the first row names category_web:
    // they share one category, and the last row sets its icon. An unknown entry icon becomes
    // empty, a category without an icon gets category_default, and two values under one label
    // become two fields.
    const QStringList expected{
        "entry 'Mail, personal' in 'Web Logins' (category_bank) fav 1 icon 'entry_email': "
        "Password=p\"w,d|x; Password=second; User Name=me@example.com; Web Site=https://mail.example.com",
        "entry 'Bank' in 'Finance' (category_default) fav 0 icon '': Home Address=1 Main St\nSpringfield; Password=  "
        "spaced  ",
        // A note keeps its own name; its label cells are not read.
        "note 'Own name' in 'Notes' (category_default) fav 1 icon '': Note=Line one\nuses | bars, \"quoted\"",
        // Empty Category and Category Icon cells: no category, as the export writes it.
        "entry '' in '' () fav 0 icon '': ",
        // A value ending with a backslash merges with the next one: a limit of the inner escaping.
        "entry 'Second login' in 'Web Logins' (category_bank) fav 0 icon '': Web Site=a|b",
    };
    QCOMPARE(importedEntries(), expected);
    // A column makes a label even when all its cells are empty, so "Unused Label" is expected
    // here. "Note" is added for the text of the note.
    QStringList labelNames = labels + QStringList{"Note"};
    labelNames.sort();
    QCOMPARE(column("SELECT name FROM types ORDER BY name;"), labelNames);
    QCOMPARE(statistics, QStringList{"action-78/3"});
    QCOMPARE(fixture().session.ends, 0); // the import's end ends the session, not its saves

    // A second import adds the entries again and reuses the categories and labels.
    const QStringList categories = column("SELECT id FROM categories ORDER BY id;");
    // Ids are compared rather than names: a category or label that was deleted and created again
    // would have the same name but could have another id.
    const QStringList types = column("SELECT id FROM types ORDER BY id;");
    RecordingDelegate again;
    QVERIFY(run(makeImport(path, true), again));
    QCOMPARE(importedEntries(), expected + expected);
    QCOMPARE(column("SELECT id FROM categories ORDER BY id;"), categories);
    QCOMPARE(column("SELECT id FROM types ORDER BY id;"), types);
}

void TestImportOperation::plainCSVKeepsCellsWhole() {
    // Reserved columns in any order; a duplicate "Entry" reads the earlier one as a label.
    const QString path = writeFile(QStringLiteral("plain.csv"), "Category,Entry,Tags,Note Entry,Entry\n"
                                                                "Work,first,a|b|c,,Multi\n"
                                                                "Work,,\"one\ntwo\",,Lines\n");
    QStringList statistics;
    MVStatisticsMessenger::sharedMessenger().setSink([&](const QString& name, int) { statistics << name; });
    RecordingDelegate delegate;
    QVERIFY(run(makeImport(path, false), delegate));
    QCOMPARE(delegate.events.last(), QStringLiteral("completed"));
    // Bars have no meaning in a plain CSV: "a|b|c" stays one value, and so does the text with a
    // line break.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'Multi' in 'Work' (category_default) fav 0 icon '': Entry=first; Tags=a|b|c",
                          "entry 'Lines' in 'Work' (category_default) fav 0 icon '': Tags=one\ntwo"}));
    // The plain form reports another action than the Keyloft form, which sends action-78.
    QCOMPARE(statistics, QStringList{"action-81"});
}

void TestImportOperation::iconsNeedTheManifest() {
    const QString path =
        writeFile(QStringLiteral("icons.csv"), "Entry,Entry Icon,Category,Category Icon\na,entry_web,C,my_icon\n");
    RecordingDelegate withoutManifest;
    auto missing = makeImport(path, true);
    // Names a file that does not exist, so no icon can be recognized. The import must still bring
    // in the entry, with the default category icon and no entry icon.
    missing->setIconManifestPath(filePath(QStringLiteral("absent.plist")));
    QVERIFY(run(missing, withoutManifest));
    QCOMPARE(importedEntries(), QStringList{"entry 'a' in 'C' (category_default) fav 0 icon '': "});

    // The list holds only my_icon, so entry_web stays unknown in the second run as well and the
    // entry icon remains empty.
    QVERIFY(PropertyList::writeFile(filePath(QStringLiteral("manifest.plist")),
                                    QVariantMap{{"OLIconFilesKey", QStringList{"my_icon"}}}));
    RecordingDelegate withManifest;
    auto listed = makeImport(path, true);
    listed->setIconManifestPath(filePath(QStringLiteral("manifest.plist")));
    QVERIFY(run(listed, withManifest));
    // The first import's entry now shows my_icon too: the second import found category 'C' by name
    // and set the icon on it, which all its entries share.
    QCOMPARE(importedEntries(),
             (QStringList{"entry 'a' in 'C' (my_icon) fav 0 icon '': ", "entry 'a' in 'C' (my_icon) fav 0 icon '': "}));
}

// In the rows that fail late, the records before the bad one are valid and bring a new category
// and label. An import that kept part of its work would leave these behind and change the
// snapshot.
void TestImportOperation::failingFilesLeaveNothing_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason"); // the failure reason, or the reader's description

    QTest::newRow("no Category column") << QByteArray("Entry,Name\nx,y\n") << ImportServiceErrorDomain << 1
                                        << "Header row must contain a column named Category";
    // Category is checked before Entry, so a file with neither is told about Category.
    QTest::newRow("neither column") << QByteArray("Name\nx\n") << ImportServiceErrorDomain << 1
                                    << "Header row must contain a column named Category";
    QTest::newRow("no Entry column") << QByteArray("Category,Name\nx,y\n") << ImportServiceErrorDomain << 1
                                     << "Header row must contain a column named Entry";
    QTest::newRow("wrong cell count on the last row")
        << QByteArray("Entry,Category,Fresh Label\na,New Cat,v\nb,New Cat,v\nc,New Cat\n") << ImportServiceErrorDomain
        << 1 << "The header row has 3 columns, but row 4 has 2, unable to proceed";
    // A reader error keeps its own domain and puts its text in the description. Format errors use
    // the import's domain and put the detail in the failure reason.
    QTest::newRow("reader failure on the last row")
        << QByteArray("Entry,Category,Fresh Label\na,New Cat,v\nb,New Cat,\"v\"x\n") << CSVReaderErrorDomain << 1
        << "Unexpected delimiter. Expected ',' (0x2C), but got 'x' (0x78)";
    QTest::newRow("empty file") << QByteArray() << ImportServiceErrorDomain << 1 << "The file is empty.";
    // The length 22 keeps the bytes after the NUL. The literal is split so that the "b" is not
    // read as another digit of \x02.
    QTest::newRow("a binary file") << QByteArray("Entry,Category\na,\0\x01\x02"
                                                 "b\n",
                                                 22)
                                   << ImportServiceErrorDomain << 1
                                   << "The file is not a text file. Choose the CSV file that was exported.";
    QTest::newRow("cut inside a quoted cell")
        << QByteArray("Entry,Category,Notes\na,New Cat,v\nb,New Cat,\"line one\nline") << ImportServiceErrorDomain << 1
        << "The file ends inside a quoted cell that begins in row 3.";
}

void TestImportOperation::failingFilesLeaveNothing() {
    QFETCH(QByteArray, input);
    QFETCH(QString, domain);
    QFETCH(int, code);
    QFETCH(QString, reason);
    // Gives the database something to lose: the snapshot then also shows that undoing the import
    // leaves earlier data alone.
    DMCategory::categoryWithName(QStringLiteral("Existing"));
    const QStringList before = snapshot();

    RecordingDelegate delegate;
    // run() returning true means only that the operation came to its end. Whether it succeeded is
    // told by the last event.
    QVERIFY(run(makeImport(writeFile(QStringLiteral("bad.csv"), input), true), delegate));
    QCOMPARE(delegate.events.last(), QStringLiteral("error"));
    QVERIFY(!delegate.events.contains(QStringLiteral("completed")));
    QCOMPARE(delegate.error.domain(), domain);
    QCOMPARE(delegate.error.code(), code);
    if (domain == ImportServiceErrorDomain) {
        QCOMPARE(delegate.error.localizedDescription(), QStringLiteral("Format error reading import data"));
        QCOMPARE(delegate.error.failureReason(), reason);
    } else {
        QCOMPARE(delegate.error.localizedDescription(), reason);
    }
    QCOMPARE(snapshot(), before);
    // The failed import must also close its transaction, or later saves would become part of it.
    QVERIFY(!fixture().manager()->inTransaction());
}

// The import writes without the index's triggers and builds the index before its commit: the
// search finds what an import brought, a failed import leaves the index and its triggers as
// they were, and later saves are indexed again.
void TestImportOperation::searchIndexFollowsImports() {
    // The names are sorted so that the order of the search results does not matter.
    const auto found = [](const char* text) {
        QStringList names;
        for (const DMEntryPtr& entry :
             DMEntry::searchEntriesForStringByFavorite(QString::fromLatin1(text), true, true, false))
            names << entry->name();
        names.sort();
        return names;
    };
    // The index is sound when all its tables and triggers exist and both FTS5 tables pass their
    // integrity check. The inserts are commands to FTS5 and store no row; with rank 1 they also
    // compare the index with the content it was built from, and fail on a difference.
    const auto indexSound = []() {
        SealbaseManager* db = fixture().manager();
        const QStringList objects = DMSchema::searchIndexObjects();
        const QVariant present = db->scalar(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('%1');").arg(objects.join("','")));
        return present.toInt() == objects.size() &&
               db->execute(QStringLiteral("INSERT INTO entries_search (entries_search, rank) "
                                          "VALUES ('integrity-check', 1);")) &&
               db->execute(QStringLiteral("INSERT INTO fields_search (fields_search, rank) "
                                          "VALUES ('integrity-check', 1);"));
    };
    // This entry is saved in the ordinary way before any import, so the later searches for it show
    // whether an import drops what was indexed already.
    auto existing = DMEntryPtr::create();
    existing->setName(QStringLiteral("Existing Quartz"));
    existing->setCategory(DMCategory::categoryWithName(QStringLiteral("Old")));
    existing->setDirty(true);
    existing->save();

    RecordingDelegate good;
    QVERIFY(run(makeImport(writeFile(QStringLiteral("good.csv"),
                                     "Entry,Category,Colour\nFresh Aquarium,New,violet\nFresh Pond,New,amber\n"),
                           true),
                good));
    QCOMPARE(good.events.last(), QStringLiteral("completed"));
    QVERIFY(indexSound());
    QCOMPARE(found("aquarium"), QStringList{"Fresh Aquarium"});
    // "violet" is a field value and "aquarium" a part of a name, so the two searches need both
    // indexes.
    QCOMPARE(found("violet"), QStringList{"Fresh Aquarium"});
    QCOMPARE(found("quartz"), QStringList{"Existing Quartz"});

    // The second row is one cell short, so the failure comes after 'Lost Lagoon' was accepted.
    // Neither its name nor its value may be found later.
    RecordingDelegate bad;
    QVERIFY(run(
        makeImport(writeFile(QStringLiteral("bad.csv"), "Entry,Category,Colour\nLost Lagoon,New,teal\nLost Reef,New\n"),
                   true),
        bad));
    QCOMPARE(bad.events.last(), QStringLiteral("error"));
    QVERIFY(indexSound());
    QCOMPARE(found("lagoon"), QStringList());
    QCOMPARE(found("teal"), QStringList());
    QCOMPARE(found("amber"), QStringList{"Fresh Pond"});

    // Only working triggers can make this save show up: the new word must be found and the old one
    // must be gone.
    existing->setName(QStringLiteral("Existing Marble"));
    existing->save();
    QCOMPARE(found("marble"), QStringList{"Existing Marble"});
    QCOMPARE(found("quartz"), QStringList());
    QVERIFY(indexSound());
}

void TestImportOperation::dataModelFailureReportsItsReason() {
    // The trigger makes the database itself refuse the seventh row, a failure that has nothing to
    // do with the file's format.
    QVERIFY(fixture().manager()->execute(
        QStringLiteral("CREATE TRIGGER refuse_seventh BEFORE INSERT ON entries WHEN NEW.name = 'r7' "
                       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")));
    QByteArray input("Entry,Category,Login\n");
    for (int i = 1; i <= 9; ++i)
        input += QStringLiteral("r%1,Cat,value %1\n").arg(i).toUtf8();
    // Taken after the trigger is created, so that only the import can make a difference.
    const QStringList before = snapshot();

    RecordingDelegate delegate;
    QVERIFY(run(makeImport(writeFile(QStringLiteral("seven.csv"), input), true), delegate));
    // The maximum counts the 9 data rows without the header, yet the header also makes a step. The
    // seventh row fails before its step is sent.
    QStringList expected{"started", "maximum 9"};
    for (int step = 0; step < 1 + 6; ++step) // the header and the six rows before the failure
        expected << QStringLiteral("step 1");
    expected << QStringLiteral("error");
    QCOMPARE(delegate.events, expected);
    QCOMPARE(delegate.error.domain(), ImportServiceErrorDomain);
    QCOMPARE(delegate.error.code(), int(ImportServiceErrorUnexpected));
    QCOMPARE(delegate.error.localizedDescription(), QStringLiteral("An unexpected error occurred during import"));
    // The database's own message must reach the user's error. Only a part is compared, because
    // other text may stand around it.
    QVERIFY2(delegate.error.failureReason().contains(QStringLiteral("refused by the test")),
             qPrintable(delegate.error.failureReason()));
    QCOMPARE(snapshot(), before);
}

namespace {
// A pause inside the import's transaction: the import's first row calls it from a trigger. It
// tells the test that the import is under way, then waits (a little while at most) for the
// test's other save to finish.
struct ImportPause {
    // Guards both flags. The one condition variable serves both directions, so each side waits
    // with a test of its own flag and is not misled by a wake-up meant for the other.
    std::mutex mutex;
    std::condition_variable changed;
    bool importInside = false;
    bool otherSaveDone = false;

    // SQLite calls this as a plain C function, so it is static and gets its ImportPause from the
    // user data given at registration.
    static void call(sqlite3_context* context, int, sqlite3_value**) {
        auto* pause = static_cast<ImportPause*>(sqlite3_user_data(context));
        std::unique_lock lock(pause->mutex);
        pause->importInside = true;
        pause->changed.notify_all();
        // The wait gives up the mutex, so the other thread can set its flag. The limit of one
        // second matters: if the other save has to wait for this transaction to end, neither side
        // could go on without it. Running out of time is no failure.
        pause->changed.wait_for(lock, std::chrono::seconds(1), [pause] { return pause->otherSaveDone; });
        sqlite3_result_null(context);
    }
};
} // namespace

// Another thread saves a record while an import runs whose last row fails: the import's own
// rows are undone, the other record stays.
void TestImportOperation::aSaveDuringAFailingImportStays() {
    SealbaseManager* db = fixture().manager();
    ImportPause pause;
    // SQLite keeps only the address of pause, so pause must outlive each insert that can fire the
    // trigger below.
    QCOMPARE(sqlite3_create_function(db->handle(), "import_pause", 0, SQLITE_UTF8, &pause, &ImportPause::call, nullptr,
                                     nullptr),
             SQLITE_OK);
    // The first trigger fires after its insert, so the import has already written a row when it
    // pauses. The second makes the last row fail, which forces the import to undo everything.
    QVERIFY(db->execute(QStringLiteral(
        "CREATE TRIGGER pause_first AFTER INSERT ON entries WHEN NEW.name = 'first' BEGIN SELECT import_pause(); END;"
        "CREATE TRIGGER refuse_last BEFORE INSERT ON entries WHEN NEW.name = 'last' "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;")));
    // Created before the import starts, so it belongs to no transaction of the import and must
    // survive its failure.
    const DMCategoryPtr category = DMCategory::categoryWithName(QStringLiteral("Elsewhere"));

    std::thread otherSave([&] {
        {
            std::unique_lock lock(pause.mutex);
            // If the import does not reach its pause within 20 seconds the thread leaves without
            // saving, so the test fails on its checks instead of hanging in join().
            if (!pause.changed.wait_for(lock, std::chrono::seconds(20), [&] { return pause.importInside; }))
                return;
        }
        // Runs after the inner block has released the mutex. Holding it here could lock both
        // threads: the paused import needs the mutex to go on, and this save may need the import
        // to end.
        makeEntry(QStringLiteral("Saved meanwhile"), category, {{QStringLiteral("Login"), QStringLiteral("kept")}},
                  false);
        std::lock_guard lock(pause.mutex);
        pause.otherSaveDone = true;
        pause.changed.notify_all();
    });
    RecordingDelegate delegate;
    // The result is kept and checked only after join(). A failed QVERIFY returns at once, and
    // destroying a std::thread that is still joinable ends the program.
    const bool ran = run(makeImport(writeFile(QStringLiteral("last-bad.csv"),
                                              "Entry,Category,Login\nfirst,Imported,a\nsecond,Imported,b\n"
                                              "last,Imported,c\n"),
                                    true),
                         delegate);
    otherSave.join();
    QVERIFY(ran);
    // Shows that the import really reached its pause; otherwise the two would not have overlapped
    // and the checks below would prove little.
    QVERIFY(pause.importInside);
    QCOMPARE(delegate.events.last(), QStringLiteral("error"));
    // 'first' and 'second' were accepted before the failure and must be gone, while the entry of
    // the other thread stays together with its field.
    QCOMPARE(column(QStringLiteral("SELECT name FROM entries ORDER BY name;")), QStringList{"Saved meanwhile"});
    QCOMPARE(column(QStringLiteral("SELECT value FROM fields;")), QStringList{"kept"});
    QVERIFY(column(QStringLiteral("SELECT name FROM categories WHERE name = 'Imported';")).isEmpty());
    QVERIFY(!db->inTransaction());
}

// "methods" is a set of bits for the optional delegate methods the recorder offers. The import
// must call only those, while completion is reported in any case.
void TestImportOperation::delegateEventOrder_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("methods");
    QTest::addColumn<QStringList>("events");
    const int all = RecordingDelegate::AllMethods;
    // The maximum is 2 but three steps follow, as the header counts as a step and not as a row.
    QTest::newRow("header and two rows") << QByteArray("Entry,Category\na,C\nb,C\n") << all
                                         << QStringList{"started", "maximum 2", "step 1",
                                                        "step 1",  "step 1",    "completed"};
    QTest::newRow("required methods only") << QByteArray("Entry,Category\na,C\n") << 0 << QStringList{"completed"};
    QTest::newRow("steps without a maximum")
        << QByteArray("Entry,Category\na,C\n") << int(ImportOperationDelegate::ImportIncrementedBy)
        << QStringList{"step 1", "step 1", "completed"};
    // An empty file fails before any rows are counted, so no maximum is sent between the start and
    // the error.
    QTest::newRow("empty file") << QByteArray() << all << QStringList{"started", "error"};
    // With no data rows the maximum is left out rather than sent as 0, and the import still
    // completes.
    QTest::newRow("header only") << QByteArray("Entry,Category\n") << all
                                 << QStringList{"started", "step 1", "completed"};
}

void TestImportOperation::delegateEventOrder() {
    QFETCH(QByteArray, input);
    QFETCH(int, methods);
    QFETCH(QStringList, events);
    RecordingDelegate delegate(methods);
    QVERIFY(run(makeImport(writeFile(QStringLiteral("order.csv"), input), true), delegate));
    QCOMPARE(delegate.events, events);
}
