/*
 * Tests how a database gets its schema and first data, how phrases between ### marks become SQL
 * text, and how stored preferences are tidied. Most tests build a DataModelFixture of their own
 * and query its manager with plain SQL, so they judge the stored rows and not the objects that
 * wrote them. The upgrade test makes its own file instead, because it needs an old layout. Fixture
 * and file are local to a test, so no rows pass from one test to the next.
 */
#include "tst_schema.h"

#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSampleDataTranslator.h"
#include "platform/datamodel/DMSchema.h"
#include "platform/datamodel/DMType.h"
#include "support/DataModelFixture.h"
#include "platform/datamodel/OrlithSchemaManager.h"

#include <QTest>

namespace {
QStringList columnsOf(SealbaseManager* db, const QString& table) {
    QStringList names;
    for (const SqlRow& row : db->rowsFor(QStringLiteral("SELECT name FROM pragma_table_info(?);"), {table}))
        names << row.value(QStringLiteral("name")).toString();
    return names;
}
} // namespace

void TestSchema::newDatabaseHasSchemaAndTables() {
    DataModelFixture fixture;
    SealbaseManager* db = fixture.manager();
    QCOMPARE(db->schemaVersion(), 31);
    for (const DMSchema::Table& table : DMSchema::tables()) {
        QStringList expected;
        for (const DMSchema::Column& c : table.columns)
            expected << c.name;
        QCOMPARE(columnsOf(db, table.name), expected);
    }
    // Migrating a current database again changes nothing.
    const int before = fixture.totalChanges();
    // Success alone is not enough: the change count must stay equal too.
    QVERIFY(OrlithSchemaManager(db).migrate(31));
    QCOMPARE(fixture.totalChanges(), before);
}

// The comparison works both ways: a password, PIN or TOTP type left unmasked fails, and so does a
// masked type of another mode.
void TestSchema::initialDataMasksSecrets() {
    DataModelFixture fixture;
    const SqlRows rows = fixture.manager()->rowsFor(QStringLiteral("SELECT mode, is_masked FROM types;"));
    // Without this lower bound an empty result would skip the loop and pass.
    QVERIFY(rows.size() >= 10);
    for (const SqlRow& row : rows) {
        const int mode = row.value(QStringLiteral("mode")).toInt();
        const bool secret = mode == DMModePasswordMode || mode == DMModePINMode || mode == DMModeTOTPMode;
        QCOMPARE(row.value(QStringLiteral("is_masked")).toInt() != 0, secret);
    }
    QCOMPARE(fixture.manager()->scalar(QStringLiteral("SELECT COUNT(*) FROM modes;")).toInt(), 10);
    // Installing again adds nothing.
    QVERIFY(OrlithSchemaManager(fixture.manager()).installInitialData());
    // The expected count comes from the rows read before the second install, so the number of
    // types is not fixed here.
    QCOMPARE(fixture.manager()->scalar(QStringLiteral("SELECT COUNT(*) FROM types;")).toInt(), int(rows.size()));
}

void TestSchema::newerSchemaIsRefused() {
    DataModelFixture fixture;
    SealbaseManager* db = fixture.manager();
    // Stamps the file one version above the target, so that migrate(31) meets a schema it must not
    // touch.
    QVERIFY(db->setSchemaVersion(32));
    Error error;
    QVERIFY(!OrlithSchemaManager(db).migrate(31, &error));
    QCOMPARE(error.domain(), OrlithSchemaManager::ErrorDomain);
    QCOMPARE(error.code(), int(OrlithSchemaManager::ErrorNewerSchema));
    QVERIFY(!error.localizedDescription().isEmpty());
    // A refusal must leave the stamp as it was; writing 31 here would pass a newer layout off as
    // an older one.
    QCOMPARE(db->schemaVersion(), 32);
}

void TestSchema::olderSchemaIsUpgraded() {
    // Declared before the manager, so that it is destroyed after it and the directory outlives the
    // open file.
    QTemporaryDir dir;
    SealbaseManager db(dir.filePath(QStringLiteral("old.db")));
    db.setKdfIterations(1000);
    QVERIFY(db.createKeyloftDatabaseWithPassword(QStringLiteral("pw")));
    // An older layout: fewer tables and columns, and a row that must survive.
    QVERIFY(
        db.execute(QStringLiteral("CREATE TABLE entries (id TEXT PRIMARY KEY NOT NULL, type INTEGER, name TEXT);")));
    QVERIFY(db.execute(QStringLiteral("INSERT INTO entries (id, type, name) VALUES ('e1', 0, 'Kept');")));
    // One below the target, so migrate(31) has an upgrade to do on an entries table with three
    // columns.
    QVERIFY(db.setSchemaVersion(30));
    Error error;
    QVERIFY2(OrlithSchemaManager(&db).migrate(31, &error), qPrintable(error.toString()));
    QCOMPARE(db.schemaVersion(), 31);
    // The old table had id, type and name; the upgrade must bring it to 8 columns without losing
    // the row.
    QCOMPARE(columnsOf(&db, QStringLiteral("entries")).size(), 8);
    const SqlRow row = db.rowsFor(QStringLiteral("SELECT name, is_favorite, updated_at FROM entries;")).value(0);
    QCOMPARE(row.value(QStringLiteral("name")).toString(), QStringLiteral("Kept"));
    QCOMPARE(row.value(QStringLiteral("is_favorite")).toInt(), 0);
    // The old row was stored without a time, so the upgrade has to fill one in.
    QVERIFY(!row.value(QStringLiteral("updated_at")).toString().isEmpty());
    // The old file had no such table at all, so this shows that missing tables are created as well
    // as missing columns.
    QVERIFY(columnsOf(&db, QStringLiteral("entry_touches")).contains(QStringLiteral("touched_at")));
    db.reallyCloseDatabase();
}

// Each row gives SQL with marks and the exact text expected back. A bare mark gains its own
// quotes, while a mark inside a literal uses the quotes around it; in both cases apostrophes in
// the phrase are doubled.
void TestSchema::translation_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare mark becomes a literal") << "VALUES (###Hello###);"
                                                 << "VALUES ('Bonjour');";
    QTest::newRow("apostrophe is doubled") << "VALUES (###Apostrophe###);"
                                           << "VALUES ('l''ami');";
    QTest::newRow("inside a literal") << "VALUES ('<###Apostrophe###>');"
                                      << "VALUES ('<l''ami>');";
    // The translation x'); DROP TABLE entries; -- has one apostrophe. Doubled, it no longer ends
    // the literal, so the whole phrase remains a single string value.
    QTest::newRow("injection stays data") << "VALUES (###Evil###);"
                                          << "VALUES ('x''); DROP TABLE entries; --');";
    QTest::newRow("untranslated keeps phrase") << "VALUES (###Other words###);"
                                               << "VALUES ('Other words');";
    QTest::newRow("several, left to right") << "(###Hello###, ###Hello###)"
                                            << "('Bonjour', 'Bonjour')";
    QTest::newRow("multi-line phrase") << "(###two\nlines###)"
                                       << "('two\nlines')";
    QTest::newRow("unclosed mark unchanged") << "VALUES (###Hello);"
                                             << "VALUES (###Hello);";
    // The lone mark in the line comment must not pair with the one before Hello, or the text
    // between them would be taken for a phrase.
    QTest::newRow("comments stand as written") << "-- a ### mark\nSELECT ###Hello###; /* ###Hello### */"
                                               << "-- a ### mark\nSELECT 'Bonjour'; /* ###Hello### */";
}

void TestSchema::translation() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const auto translator = [](const QString& phrase) -> QString {
        if (phrase == QLatin1String("Hello"))
            return QStringLiteral("Bonjour");
        if (phrase == QLatin1String("Apostrophe"))
            return QStringLiteral("l'ami");
        if (phrase == QLatin1String("Evil"))
            return QStringLiteral("x'); DROP TABLE entries; --");
        // A phrase without a translation is handed back as it came, which the "Other words" row
        // depends on.
        return phrase;
    };
    QCOMPARE(DMSampleDataTranslator::translate(sql, translator), expected);
}

void TestSchema::sampleDataWithApostropheInstalls() {
    DataModelFixture fixture;
    const QString source = OrlithSchemaManager::bundledSampleDataSource();
    // Fails early if the bundled source no longer has this phrase; the translator below would then
    // have nothing to replace.
    QVERIFY(source.contains(QStringLiteral("###Personal###")));
    const QString sql = DMSampleDataTranslator::translate(source, [](const QString& phrase) {
        return phrase == QLatin1String("Personal") ? QStringLiteral("C'est à moi") : phrase;
    });
    OrlithSchemaManager schema(fixture.manager());
    // The translated text has to be set before installSampleData is called.
    schema.setInitialDataSQL(sql);
    Error error;
    QVERIFY2(schema.installSampleData(&error), qPrintable(error.toString()));
    SealbaseManager* db = fixture.manager();
    // The name is bound as a parameter, so this query needs no quoting of its own and compares
    // with the single apostrophe that must have been stored.
    QCOMPARE(
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE name = ?;"), {QStringLiteral("C'est à moi")})
            .toInt(),
        1);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM entries;")).toInt(), 3);
    // Every sample field found its label, and the welcome note kept its apostrophe.
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM fields WHERE type_id IS NULL;")).toInt(), 0);
    QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM fields WHERE value LIKE '%you''ve%';")).toInt(), 1);
    // An invalid result means that no row matched, so no mark was left in a field value.
    QVERIFY(!db->scalar(QStringLiteral("SELECT value FROM fields WHERE value LIKE '%###%';")).isValid());
}

void TestSchema::sampleFieldsTakeTheFirstLabelOfTheirMode() {
    // Several labels share a mode ("Number" and "Account Number"); their keys are random, so a
    // choice among them by key would differ from one new database to the next.
    for (int database = 0; database < 6; ++database) {
        DataModelFixture fixture;
        OrlithSchemaManager schema(fixture.manager());
        schema.setInitialDataSQL(OrlithSchemaManager::bundledSampleDataSQL());
        Error error;
        QVERIFY2(schema.installSampleData(&error), qPrintable(error.toString()));
        // Looks for a field whose label is not the one with the lowest rowid in its mode. With
        // labels of one mode at rowids 4 and 9, a field tied to 9 would be returned, and its name
        // becomes the failure message.
        const QVariant other = fixture.manager()->scalar(
            QStringLiteral("SELECT t.name FROM fields f JOIN types t ON t.id = f.type_id "
                           "WHERE t.rowid <> (SELECT MIN(rowid) FROM types WHERE mode = t.mode);"));
        QVERIFY2(!other.isValid(), qPrintable(other.toString()));
    }
}

// The first two columns list the values stored under each name, in insertion order; the last two
// give the single value that must be left. Values are compared as text, so "300.0" must not come
// back as "300".
void TestSchema::preferencesCleanUp_data() {
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("duration");
    QTest::addColumn<QString>("keptEnabled");
    QTest::addColumn<QString>("keptDuration");
    QTest::newRow("non-integer intervals") << QStringList{"1"} << QStringList{"300", "600", "90.5"} << "1"
                                           << "90.5";
    QTest::newRow("one float text") << QStringList{"1"} << QStringList{"300.0"} << "1"
                                    << "300.0";
    QTest::newRow("enabled wins duplicates") << QStringList{"0", "1"} << QStringList{"300"} << "1"
                                             << "300";
    // The 1 stored among the durations must go, and it must not turn the enabled value from 0 to
    // 1.
    QTest::newRow("misplaced flag dropped") << QStringList{"0"} << QStringList{"1", "120"} << "0"
                                            << "120";
}

void TestSchema::preferencesCleanUp() {
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, duration);
    QFETCH(QString, keptEnabled);
    QFETCH(QString, keptDuration);
    DataModelFixture fixture;
    SealbaseManager* db = fixture.manager();
    const QString scope = QStringLiteral("app.keyloft.test");
    const QString e = QStringLiteral("OLAutolockEnabledPreferenceKey");
    const QString d = QStringLiteral("OLAutolockTimerDurationPreferenceKey");
    // The id is an SQL expression and so goes into the statement text, while the other values are
    // bound. Sixteen random bytes in hex give 32 characters; without an id the row gets NULL. A
    // failing QVERIFY returns from the lambda only, though the test still counts as failed.
    auto insert = [&](const QString& name, const QString& value, bool withId) {
        QVERIFY(db->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) VALUES (%1, ?, ?, ?);")
                                .arg(withId ? QStringLiteral("lower(hex(randomblob(16)))") : QStringLiteral("NULL")),
                            {scope, name, value}));
    };
    for (const QString& v : enabled)
        insert(e, v, false);
    for (const QString& v : duration)
        insert(d, v, true);
    // Two equal rows under a name that cleanUp is not given: they must still fold into one.
    insert(QStringLiteral("OLSettingLastEntryGUID"), QStringLiteral("abc"), false);
    insert(QStringLiteral("OLSettingLastEntryGUID"), QStringLiteral("abc"), false);

    DMPreferences preferences(db);
    QVERIFY(preferences.cleanUp(scope, e, d));
    auto values = [&](const QString& name) {
        QStringList list;
        for (const SqlRow& r : db->rowsFor(QStringLiteral("SELECT value FROM preferences WHERE name = ?;"), {name}))
            list << r.value(QStringLiteral("value")).toString();
        return list;
    };
    // Comparing whole lists also proves that exactly one row is left for the name.
    QCOMPARE(values(e), QStringList{keptEnabled});
    QCOMPARE(values(d), QStringList{keptDuration});
    QCOMPARE(values(QStringLiteral("OLSettingLastEntryGUID")), QStringList{QStringLiteral("abc")});
    // The rows inserted with a NULL id must by now have been removed or given a 32-character key.
    QCOMPARE(
        db->scalar(QStringLiteral("SELECT COUNT(*) FROM preferences WHERE id IS NULL OR length(id) <> 32;")).toInt(),
        0);
}
