/*
 * Checks that the entry searches give the same keys in the same order as plain LIKE scans of the
 * tables. SearchFixture fills a database with entries chosen for their awkward texts, search()
 * calls the code under test and plainScan() gives the reference. One test runs a table of texts;
 * the others edit rows, change the key, attach a second file or drop the index, then ask FTS5 to
 * check the index and compare the searches again. The model's static calls use the database last
 * given to DMSql::setDatabase, so a test that redirects them must set it back.
 */
#include "tst_search.h"

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMSchema.h"
#include "platform/datamodel/DMSql.h"
#include "support/DataModelFixture.h"
#include "platform/datamodel/OrlithSchemaManager.h"

#include <QTest>

namespace {
// The first three are bits that combine, as Names | Fields gives 3. NoNotes stands alone: it is
// tested with == and picks another search, so it must not be joined with the others.
enum Scope { Names = 1, Fields = 2, Labels = 4, NoNotes = 8 }; // NoNotes: the second search

// Must equal the password DataModelFixture uses, because one test closes the fixture's file and
// opens it again with this.
const QString kPassword = QStringLiteral("fixture password");

// The plain LIKE scans the searches have always made: their results, in their order, are
// what the searches must give.
QList<DMEntryPtr> plainScan(const QString& text, int scope) {
    // The pattern goes with ESCAPE '\' in the SQL, so %, _ and backslash in the text have to
    // arrive escaped to match only themselves.
    const QString pattern = DMSql::containsPattern(text);
    if (scope == NoNotes)
        return DMEntry::getEntriesWithSQL(
            QStringLiteral("SELECT %1 WHERE e.type <> 1 "
                           "AND e.id IN (SELECT f.entry_id FROM fields f WHERE f.value <> '') "
                           "AND (e.name LIKE ? ESCAPE '\\' "
                           "OR e.id IN (SELECT f.entry_id FROM fields f WHERE f.value LIKE ? ESCAPE '\\'));")
                .arg(DMEntrySelect),
            {pattern, pattern});
    // Each chosen scope adds one clause with one placeholder, and the pattern is then bound once
    // per clause: Names | Labels gives two of each. At least one bit must be set, as an empty
    // WHERE is not valid SQL.
    QStringList clauses;
    QVariantList params;
    if (scope & Names)
        clauses << QStringLiteral("e.name LIKE ? ESCAPE '\\'");
    if (scope & Fields)
        clauses << QStringLiteral("e.id IN (SELECT f.entry_id FROM fields f WHERE f.value LIKE ? ESCAPE '\\')");
    if (scope & Labels)
        clauses << QStringLiteral("e.id IN (SELECT f.entry_id FROM fields f WHERE f.type_id IN "
                                  "(SELECT t.id FROM types t WHERE t.name LIKE ? ESCAPE '\\'))");
    for (int i = 0; i < clauses.size(); ++i)
        params << pattern;
    return DMEntry::getEntriesWithSQL(
        QStringLiteral("SELECT %1 WHERE %2;").arg(DMEntrySelect, clauses.join(QStringLiteral(" OR "))), params);
}

// Takes the same scope values as plainScan, so that one number selects both a search and its
// reference; each bit becomes a bool argument.
QList<DMEntryPtr> search(const QString& text, int scope) {
    if (scope == NoNotes)
        return DMEntry::searchEntriesForStringByFavoriteNoNotesExcludingEmptyEntries(text);
    return DMEntry::searchEntriesForStringByFavorite(text, scope & Names, scope & Fields, scope & Labels);
}

// Keeps the order of the results, so comparing two of these lists checks order as well as content.
QStringList keys(const QList<DMEntryPtr>& entries) {
    QStringList list;
    for (const DMEntryPtr& e : entries)
        list << e->key();
    return list;
}

// Drops the result order for comparison with lists written by hand. The sort goes by character
// code: "O'Brien Bank" comes before "Order A", and names that begin with a small letter come after
// those with a capital.
QStringList sortedNames(const QList<DMEntryPtr>& entries) {
    QStringList list;
    for (const DMEntryPtr& e : entries)
        list << e->name();
    list.sort();
    return list;
}

// Both searches, every scope, against the plain scans; the first mismatch fails.
void compareWithPlainScan(const QStringList& texts) {
    for (const QString& text : texts)
        for (int scope : {int(Names), int(Fields), int(Labels), Names | Fields, Fields | Labels,
                          Names | Fields | Labels, int(NoNotes)}) {
            const QStringList want = keys(plainScan(text, scope));
            const QStringList got = keys(search(text, scope));
            // The return inside QVERIFY2 leaves this helper and both its loops, but the calling
            // test carries on and is reported as failed.
            QVERIFY2(got == want, qPrintable(QStringLiteral("text \"%1\", scope %2").arg(text).arg(scope)));
        }
}

// FTS5 compares each index with the rows of its table.
void verifyIndexMatchesRows(SealbaseManager* db) {
    for (const QString& index : {QStringLiteral("entries_search"), QStringLiteral("fields_search")}) {
        Error error;
        // The column named like the table takes FTS5 commands, hence the repeated %1. Rank 1 asks
        // for the comparison with the table's rows and not just a check of the index itself; a
        // difference makes the INSERT fail.
        QVERIFY2(
            db->execute(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1);").arg(index), &error),
            qPrintable(index + QStringLiteral(": ") + error.toString()));
    }
}

using FieldList = QList<QPair<QString, QString>>;

// An entry with a chosen key, written directly: the three of these are stored in another
// order than their keys sort, so that the order of the results shows.
void insertEntry(const QString& key, const QString& name, const FieldList& fields) {
    DMSql::exec(QStringLiteral("INSERT INTO entries (id, type, name) VALUES (?, 0, ?);"), {key, name});
    // The label is looked up by name, and an unknown one would give a NULL type_id without an
    // error, so the names must be those of existing types.
    for (const auto& [label, value] : fields)
        DMSql::exec(QStringLiteral("INSERT INTO fields (id, entry_id, type_id, value, idx) "
                                   "VALUES (?, ?, (SELECT id FROM types WHERE name = ?), ?, 0);"),
                    {DMSql::newKey(), key, label, value});
}

// The database member comes first, so it is open before the constructor body writes and is
// destroyed after the entries in the map. The map is keyed by name, so two entries made with the
// same name would leave only the later one reachable.
struct SearchFixture {
    DataModelFixture db;
    QMap<QString, DMEntryPtr> made;

    SearchFixture() {
        // Stored as C, A, B while the keys sort as a0, b0, c0. The text "ccount" finds C and A
        // through their label but B through its value, which shows whether field matches come
        // before label matches.
        insertEntry(QStringLiteral("c0"), QStringLiteral("Order C"),
                    {{QStringLiteral("Account Number"), QStringLiteral("x-order")}});
        insertEntry(QStringLiteral("a0"), QStringLiteral("Order A"),
                    {{QStringLiteral("Account Number"), QStringLiteral("555")}});
        insertEntry(QStringLiteral("b0"), QStringLiteral("Order B"),
                    {{QStringLiteral("Username"), QStringLiteral("ccount-b order")}});
        // The values of this entry and the next hold % and _ as ordinary characters, so a pattern
        // that failed to escape them would match too much.
        add(QStringLiteral("Mail"), {{QStringLiteral("Username"), QStringLiteral("ann@example.com")},
                                     {QStringLiteral("Password"), QStringLiteral("Secr3t%_x")}});
        add(QStringLiteral("O'Brien Bank"), {{QStringLiteral("Account Number"), QStringLiteral("12_34")},
                                             {QStringLiteral("PIN"), QStringLiteral("100%")}});
        // LIKE folds case for ASCII letters only, so "ÄBC" here and "äbc" in the next entry must
        // not find each other.
        add(QStringLiteral("Straße Café"), {{QStringLiteral("Website"), QStringLiteral("https://müller.example/ÄBC")}});
        add(QStringLiteral("lower äbc"), {{QStringLiteral("Username"), QStringLiteral("Ünïcode")}});
        add(QStringLiteral("Paths"), {{QStringLiteral("Username"), QStringLiteral("C:\\dir\\file")}});
        // Three degrees of emptiness: one empty field, one empty and one filled, and no field at
        // all. Only the middle one may show up in the search that leaves out empty entries.
        add(QStringLiteral("Empty one"), {{QStringLiteral("Username"), QString()}});
        add(QStringLiteral("Half empty one"),
            {{QStringLiteral("Username"), QString()}, {QStringLiteral("Password"), QStringLiteral("zzz")}});
        add(QStringLiteral("Bare abc"), {});
        add(QStringLiteral("Labelled"), {{QStringLiteral("Favourite Colour"), QStringLiteral("teal \"hi\"")}});
        // The expected lists count on the note being named "Groceries", after its first line, and
        // on its text being searchable as a field value.
        auto note = DMEntry::entryWithNote(QStringLiteral("Groceries\nmilk and bread abc"));
        note->setEndSessionWhenSaving(false);
        note->save();
        made.insert(note->name(), note);
    }

    void add(const QString& name, const FieldList& fields) { made.insert(name, makeEntry(name, {}, fields)); }
};
} // namespace

// The expected names are in sortedNames order, not in result order; the order itself is checked
// against the plain scan.
void TestSearch::agreesWithPlainScan_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QStringList>("expected");
    const QStringList none;
    const QStringList orders{"Order A", "Order B", "Order C"};
    // Order: with names the table's order, without them key order, field matches first.
    QTest::newRow("names, any case") << "ORDER" << int(Names) << orders;
    QTest::newRow("field values") << "order" << int(Fields) << QStringList{"Order B", "Order C"};
    QTest::newRow("fields and labels") << "ccount" << (Fields | Labels)
                                       << QStringList{"O'Brien Bank", "Order A", "Order B", "Order C"};
    // Order B is missing because its "ccount" is in the value and not in the label.
    QTest::newRow("labels") << "ccount" << int(Labels) << QStringList{"O'Brien Bank", "Order A", "Order C"};
    QTest::newRow("every scope") << "ccount" << (Names | Fields | Labels)
                                 << QStringList{"O'Brien Bank", "Order A", "Order B", "Order C"};
    QTest::newRow("custom label") << "COLOUR" << (Names | Labels) << QStringList{"Labelled"};
    QTest::newRow("one letter") << "o" << int(Names)
                                << QStringList{"Empty one", "Groceries", "Half empty one", "O'Brien Bank",
                                               "Order A",   "Order B",   "Order C",        "lower äbc"};
    // Groceries matches through its note text, Labelled through the "ab" in its own name.
    QTest::newRow("two letters") << "ab" << (Names | Fields) << QStringList{"Bare abc", "Groceries", "Labelled"};
    QTest::newRow("ASCII folds") << "ABC" << (Names | Fields) << QStringList{"Bare abc", "Groceries"};
    QTest::newRow("non-ASCII is exact") << "äbc" << (Names | Fields) << QStringList{"lower äbc"};
    QTest::newRow("non-ASCII upper") << "ÄBC" << (Names | Fields) << QStringList{"Straße Café"};
    // The value starts with a capital Ü, which is not folded to ü, so nothing is found; the next
    // row uses the exact case.
    QTest::newRow("non-ASCII first letter") << "ünï" << int(Fields) << none;
    QTest::newRow("non-ASCII exact case") << "Ünï" << int(Fields) << QStringList{"lower äbc"};
    QTest::newRow("sharp s") << "straße" << int(Names) << QStringList{"Straße Café"};
    QTest::newRow("no folding to ss") << "STRASSE" << int(Names) << none;
    QTest::newRow("percent alone") << "%" << (Names | Fields) << QStringList{"Mail", "O'Brien Bank"};
    QTest::newRow("percent and underscore") << "%_x" << int(Fields) << QStringList{"Mail"};
    // As a wildcard pattern this would match "Secr3t%_x", from the t to the x, so an empty result
    // proves that the % was escaped.
    QTest::newRow("percent is no wildcard") << "t%x" << int(Fields) << none;
    QTest::newRow("underscore alone") << "_" << int(Fields) << QStringList{"Mail", "O'Brien Bank"};
    QTest::newRow("underscore is no wildcard") << "2x34" << int(Fields) << none;
    QTest::newRow("underscore matches itself") << "2_3" << int(Fields) << QStringList{"O'Brien Bank"};
    QTest::newRow("backslash alone") << "\\" << (Names | Fields | Labels) << QStringList{"Paths"};
    QTest::newRow("backslashes") << "\\dir\\" << int(Fields) << QStringList{"Paths"};
    QTest::newRow("apostrophe alone") << "'" << int(Names) << QStringList{"O'Brien Bank"};
    QTest::newRow("apostrophe") << "o'b" << int(Names) << QStringList{"O'Brien Bank"};
    QTest::newRow("double quotes") << "\"hi\"" << int(Fields) << QStringList{"Labelled"};
    // Read as a query it would ask for "hi" in Labelled or "zzz" in Half empty one; as plain text
    // no value holds it.
    QTest::newRow("query syntax stays text") << "hi OR zzz" << int(Fields) << none;
    QTest::newRow("note text") << "bread" << int(Fields) << QStringList{"Groceries"};
    QTest::newRow("empty values count for names") << "one" << int(Names) << QStringList{"Empty one", "Half empty one"};
    QTest::newRow("second: empty entries left out") << "one" << int(NoNotes) << QStringList{"Half empty one"};
    QTest::newRow("second: notes left out") << "bread" << int(NoNotes) << none;
    QTest::newRow("second: names and fields") << "ORDER" << int(NoNotes) << orders;
    // LIKE reads the text up to a NUL: the pattern loses its closing "%", and a NUL first
    // leaves "%", which matches every value, the empty ones too.
    QTest::newRow("NUL first") << QString(QChar(u'\0')) + QStringLiteral("zz") << int(NoNotes)
                               << QStringList{"Half empty one", "Labelled", "Mail",  "O'Brien Bank", "Order A",
                                              "Order B",        "Order C",  "Paths", "Straße Café",  "lower äbc"};
    // The pattern shrinks to "%der C", which matches only at the end of a value, as in "Order C".
    QTest::newRow("NUL later") << QStringLiteral("der C") + QChar(u'\0') + QStringLiteral("zz") << (Names | Fields)
                               << QStringList{"Order C"};
    // Order C has an "a" only in its label "Account Number", and this search reads names and
    // values, not labels. Bare abc has the letter in its name but no field, so it is left out as
    // empty.
    QTest::newRow("second: one letter") << "a" << int(NoNotes)
                                        << QStringList{"Half empty one", "Labelled", "Mail",       "O'Brien Bank",
                                                       "Order A",        "Paths",    "Straße Café"};
}

void TestSearch::agreesWithPlainScan() {
    QFETCH(QString, text);
    QFETCH(int, scope);
    QFETCH(QStringList, expected);
    SearchFixture f;
    const QList<DMEntryPtr> found = search(text, scope);
    // The reference scan checks keys and order; the fixed list below catches a case where both
    // sides are wrong in the same way.
    QCOMPARE(keys(found), keys(plainScan(text, scope)));
    QCOMPARE(sortedNames(found), expected);
}

void TestSearch::indexFollowsEdits() {
    SearchFixture f;
    const DMEntryPtr mail = f.made.value(QStringLiteral("Mail"));
    // The fields are loaded first because the next line takes the first of them by index.
    mail->loadAssociations();
    mail->fields().at(0)->setValue(QStringLiteral("bob@example.org"));
    mail->setName(QStringLiteral("Post"));
    mail->save();
    const DMEntryPtr bank = f.made.value(QStringLiteral("O'Brien Bank"));
    bank->loadAssociations();
    // Takes away the "12_34" field and leaves the PIN value "100%", which is searched for further
    // down.
    bank->removeFieldObjectAtIndex(0);
    bank->save();
    f.made.value(QStringLiteral("Paths"))->destroy();
    DMType::typeWithName(QStringLiteral("Favourite Colour"))->destroy(); // its fields go with it
    DMTypePtr pin = DMType::typeWithName(QStringLiteral("PIN"));
    DMTypePtr password = DMType::typeWithName(QStringLiteral("Password"));
    // The merge changes labels, not values: "100%" must still be found afterwards.
    DMType::mergeLabel(*pin, *password);
    const DMCategoryPtr trip = DMCategory::categoryWithName(QStringLiteral("Trip"));
    makeEntry(QStringLiteral("Flight"), trip, {{QStringLiteral("Username"), QStringLiteral("seat 12A")}});
    // Proves that Flight was indexed before its category is destroyed; otherwise its absence later
    // would show nothing.
    QCOMPARE(sortedNames(search(QStringLiteral("12a"), Fields)), QStringList{QStringLiteral("Flight")});
    trip->destroy(); // its entries and their fields go with it

    verifyIndexMatchesRows(f.db.manager());
    QVERIFY(search(QStringLiteral("example.com"), Fields).isEmpty());
    QCOMPARE(sortedNames(search(QStringLiteral("example.org"), Fields)), QStringList{QStringLiteral("Post")});
    QCOMPARE(sortedNames(search(QStringLiteral("100%"), Fields | Labels)), QStringList{QStringLiteral("O'Brien Bank")});
    // The list mixes texts that were removed, such as "12_34", "teal" and "seat", with some that
    // remain, so both stale and lost index rows would show.
    compareWithPlainScan({QStringLiteral("example"), QStringLiteral("Post"), QStringLiteral("Mail"),
                          QStringLiteral("12_34"), QStringLiteral("\\dir"), QStringLiteral("teal"),
                          QStringLiteral("seat"), QStringLiteral("Flight"), QStringLiteral("word"),
                          QStringLiteral("pin"), QStringLiteral("e")});
}

void TestSearch::indexFollowsRekeyAndAttachedFiles() {
    SearchFixture f;
    SealbaseManager* db = f.db.manager();
    // The key changes while the database is open; the save and the search that follow must work
    // under the new key and keep the index in step.
    QVERIFY(db->rekeyDatabaseWithPassword(QStringLiteral("another password")));
    const DMEntryPtr mail = f.made.value(QStringLiteral("Mail"));
    mail->setName(QStringLiteral("Rekeyed mail"));
    mail->save();
    verifyIndexMatchesRows(db);
    QCOMPARE(sortedNames(search(QStringLiteral("rekeyed"), Names)), QStringList{QStringLiteral("Rekeyed mail")});

    // A second file with the schema, written through the keyed attach: its own triggers
    // keep its own index.
    QTemporaryDir dir;
    const QString otherPath = dir.filePath(QStringLiteral("other.db"));
    {
        // The block ends this manager before the file is attached below under its path.
        SealbaseManager other(otherPath);
        other.setKdfIterations(1000);
        QVERIFY(other.createKeyloftDatabaseWithPassword(kPassword));
        QVERIFY(OrlithSchemaManager(&other).migrate(OrlithSchemaManager::CurrentSchemaVersion));
        other.reallyCloseDatabase();
    }
    // The key given is the attached file's own password, which the rekey of the main file did not
    // change.
    QVERIFY(db->execute(QStringLiteral("ATTACH DATABASE ? AS extra KEY ?"), {otherPath, kPassword}));
    QVERIFY(db->execute(QStringLiteral("INSERT INTO extra.entries (id, name) VALUES ('x1', 'Attached one'), "
                                       "('x2', 'Attached two');")));
    QVERIFY(
        db->execute(QStringLiteral("INSERT INTO extra.fields (id, entry_id, value) VALUES ('f1', 'x1', 'left behind'), "
                                   "('f2', 'x2', 'kept value');")));
    // After these three statements x1 has no field left, and x2 is "Attached renamed" with
    // "changed value". The index must follow an insert, an update and a delete, on both tables
    // together.
    QVERIFY(db->execute(QStringLiteral("UPDATE extra.fields SET value = 'changed value' WHERE id = 'f2';")));
    QVERIFY(db->execute(QStringLiteral("DELETE FROM extra.fields WHERE id = 'f1';")));
    QVERIFY(db->execute(QStringLiteral("UPDATE extra.entries SET name = 'Attached renamed' WHERE id = 'x2';")));
    // The recovery's copy into the main file: the main file's triggers index what arrives.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO entries SELECT * FROM extra.entries;")));
    // SELECT * pairs columns by position, so both files must have the same column order. Entries
    // were copied first, so each field's entry is already there.
    QVERIFY(db->execute(QStringLiteral("INSERT INTO fields SELECT * FROM extra.fields;")));
    QVERIFY(db->execute(QStringLiteral("DETACH DATABASE extra;")));
    verifyIndexMatchesRows(db);
    QCOMPARE(sortedNames(search(QStringLiteral("changed"), Fields)), QStringList{QStringLiteral("Attached renamed")});
    compareWithPlainScan({QStringLiteral("attached"), QStringLiteral("value"), QStringLiteral("behind")});

    SealbaseManager other(otherPath);
    QVERIFY(other.openKeyloftDatabaseWithPassword(kPassword));
    verifyIndexMatchesRows(&other);
    // The searches are static and have no database argument, so they are pointed at the second
    // file for the next three calls.
    DMSql::setDatabase(&other);
    const QStringList found = sortedNames(search(QStringLiteral("value"), Names | Fields));
    const QStringList renamed = sortedNames(search(QStringLiteral("renamed"), Names));
    const bool behind = search(QStringLiteral("behind"), Fields).isEmpty();
    // Set back before any of the results is checked: a failing check returns at once and would
    // leave DMSql pointing at a local manager that is about to be destroyed.
    DMSql::setDatabase(db);
    QCOMPARE(found, QStringList{QStringLiteral("Attached renamed")});
    QCOMPARE(renamed, QStringList{QStringLiteral("Attached renamed")});
    QVERIFY(behind);
}

void TestSearch::currentFileWithoutIndexIsIndexedOnOpen() {
    SearchFixture f;
    SealbaseManager* db = f.db.manager();
    // A schema-31 file of a build before the index: no index tables, no triggers.
    const QStringList objects = DMSchema::searchIndexObjects();
    for (const QString& name : objects)
        if (name.endsWith(QStringLiteral("_search")))
            QVERIFY(db->execute(QStringLiteral("DROP TABLE %1;").arg(name)));
        else
            QVERIFY(db->execute(QStringLiteral("DROP TRIGGER %1;").arg(name)));
    // Written after the triggers are gone, so nothing puts this row in an index; it can be found
    // later only if the index is rebuilt from the tables.
    makeEntry(QStringLiteral("Written without index"), {},
              {{QStringLiteral("Username"), QStringLiteral("unindexed value")}});
    db->closeDatabase();

    QVERIFY(db->openKeyloftDatabaseWithPassword(kPassword));
    QCOMPARE(db->schemaVersion(), 31);
    Error error;
    QVERIFY2(OrlithSchemaManager(db).migrate(OrlithSchemaManager::CurrentSchemaVersion, &error),
             qPrintable(error.toString()));
    // The version is 31 before and after, so the number alone cannot tell that the index is
    // missing.
    QCOMPARE(db->schemaVersion(), 31);
    QVariantList names;
    for (const QString& name : objects)
        names << name;
    // The IN list has eight placeholders, one for each name in the list; if searchIndexObjects()
    // grows, this query must grow with it.
    QCOMPARE(
        db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (?, ?, ?, ?, ?, ?, ?, ?);"), names)
            .toInt(),
        int(objects.size()));
    verifyIndexMatchesRows(db);
    QCOMPARE(sortedNames(search(QStringLiteral("unindexed"), Fields)),
             QStringList{QStringLiteral("Written without index")});
    // Covers entries from before the index was dropped as well as the one written without it, so
    // the rebuild must take in every row.
    compareWithPlainScan(
        {QStringLiteral("ORDER"), QStringLiteral("ccount"), QStringLiteral("without"), QStringLiteral("example")});
}
