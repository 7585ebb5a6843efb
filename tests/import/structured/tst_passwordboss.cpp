/*
 * Loads JSON exports through PasswordBossExport::loadExportFromFile and checks the decoded folders
 * and items, or the error that a bad export gives. Most cases start from the shared
 * passwordBossDocument, let JsonFixture change one member, write the result to a file and load
 * that. Each _data function fills a table, and the function of the same name without the suffix
 * runs once per row. runPasswordBossTests hands the class to QTest::qExec, so a caller needs only
 * that function and not the class.
 */
#include "StructuredTests.h"

#include "JsonFixture.h"
#include "import/structured/PasswordBossExport.h"
#include "StructuredFixtures.h"

#include <QtTest>

// A Q_OBJECT class inside a .cpp file needs its generated .moc included after the class, as the
// last line does; without it the meta-object is undefined at link time.
class TestPasswordBoss : public QObject {
    Q_OBJECT
private slots:
    void decodesFoldersAndItems() {
        JsonFixture fixture(passwordBossDocument);
        Error error;
        const auto dump = PasswordBossExport::loadExportFromFile(fixture.write(fixture.text()), &error);
        QVERIFY2(dump, qPrintable(error.toString()));
        QCOMPARE(dump->folders()->size(), 2);
        QCOMPARE(dump->folders()->at(0).identifier(), QStringLiteral("F1"));
        QCOMPARE(dump->folders()->at(0).name(), QStringLiteral("Work"));
        // No parent is an empty optional, not empty text. A child names its parent by identifier:
        // the second folder holds "F1", the identifier of the first.
        QCOMPARE(dump->folders()->at(0).parent(), std::nullopt);
        QCOMPARE(dump->folders()->at(1).parent(), QStringLiteral("F1"));

        const PasswordBossItem& router = dump->items()->at(0);
        QCOMPARE(router.tags(), QStringList{"ops"});
        QCOMPARE(router.name(), QStringLiteral("Router"));
        QCOMPARE(router.type(), QStringLiteral("Login"));
        QCOMPARE(router.folder(), QStringLiteral("F2"));
        QCOMPARE(router.login_url(), QStringLiteral("https://10.0.0.1"));
        QCOMPARE(router.subtitle(), QStringLiteral("admin"));
        const PasswordBossIdentifier& ids = *router.identifiers();
        QCOMPARE(ids.identifiersDict(),
                 (TextDictionary{{"username", "admin"}, {"password", "pw-1"}, {"pin", "1234"}, {"serial", "S1"}}));
        // Lookup is by exact case: "password" is found, "Password" is not. An unknown key gives an
        // empty optional.
        QCOMPARE(ids.objectForKey("password"), QStringLiteral("pw-1"));
        QCOMPARE(ids.objectForKey("Password"), std::nullopt);
        QCOMPARE(ids.objectForKey("notes"), std::nullopt);
        // Sorted first, so the test does not depend on the order in which allKeys() returns the
        // keys.
        QStringList keys = ids.allKeys();
        keys.sort();
        QCOMPARE(keys, (QStringList{"password", "pin", "serial", "username"}));

        const PasswordBossItem& bare = dump->items()->at(1);
        // All seven members of an item are optional. This item must still load, with each of them
        // unset rather than empty.
        QVERIFY(!bare.tags() && !bare.name() && !bare.identifiers() && !bare.type() && !bare.folder() &&
                !bare.login_url() && !bare.subtitle());
    }

    // Both top-level lists may be absent. They then stay unset, which callers can tell from a list
    // with no elements. The error argument may be left out.
    void emptyDocumentHasNothing() {
        JsonFixture fixture("{}");
        const auto dump = PasswordBossExport::loadExportFromFile(fixture.write("{}"));
        QVERIFY(dump);
        QVERIFY(!dump->folders() && !dump->items());
    }

    // Rules for flattening identifiers: a string member beats any merged pair, and among merged
    // pairs the first one wins. So "b": [{"c": "y"}, {"c": "z", "d": "w"}] gives c=y and d=w.
    void identifiersMerge_data() {
        QTest::addColumn<QByteArray>("identifiers");
        QTest::addColumn<TextDictionary>("expected");
        QTest::newRow("string and merged objects")
            << QByteArray(R"({"a": "x", "b": [{"c": "y"}, {"c": "z", "d": "w"}]})")
            << TextDictionary{{"a", "x"}, {"c", "y"}, {"d", "w"}};
        // The key "0" sorts before "a", and "b" in the next row sorts after it. The two rows
        // together catch a merge whose result depends on key order.
        QTest::newRow("a string wins over a merged pair listed before it")
            << QByteArray(R"({"a": "x", "0": [{"a": "q"}]})") << TextDictionary{{"a", "x"}};
        QTest::newRow("a string wins over a merged pair listed after it")
            << QByteArray(R"({"a": "x", "b": [{"a": "q"}]})") << TextDictionary{{"a", "x"}};
        QTest::newRow("null adds nothing") << QByteArray(R"({"a": null})") << TextDictionary{};
        QTest::newRow("empty array adds nothing") << QByteArray(R"({"a": []})") << TextDictionary{};
        QTest::newRow("empty object") << QByteArray("{}") << TextDictionary{};
        // "b" comes first in the text but last when sorted. Code that walks sorted keys, as
        // QJsonObject keeps them, would return "from a" here.
        QTest::newRow("between arrays the one first in the file wins")
            << QByteArray(R"({"b": [{"k": "from b"}], "a": [{"k": "from a"}]})") << TextDictionary{{"k", "from b"}};
    }
    void identifiersMerge() {
        QFETCH(QByteArray, identifiers);
        QFETCH(TextDictionary, expected);
        JsonFixture fixture(passwordBossDocument);
        Error error;
        // The replacement is raw JSON text, put in place of the first item's identifiers; the rest
        // of the document stays valid.
        const auto dump = PasswordBossExport::loadExportFromFile(
            fixture.write(fixture.withMember("items/0", "identifiers", identifiers)), &error);
        QVERIFY2(dump, qPrintable(error.toString()));
        QCOMPARE(dump->items()->at(0).identifiers()->identifiersDict(), expected);
    }

    // A row gives the object to change ("" is the root), the key, its new JSON text, and the
    // expected code and error path. Empty JSON text removes the key, which is how "folder without
    // id" gets keyNotFound.
    void malformedExportsFailTheWholeFile_data() {
        using E = JsonDecodingErrorCode;
        addFailureColumns();
        addFailure("folders of an object", "", "folders", "{}", E::typeMismatch, "folders");
        addFailure("folder that is a string", "", "folders", "[\"F\"]", E::typeMismatch, "folders[0]");
        addFailure("folder without id", "folders/0", "id", "", E::keyNotFound, "folders[0].id");
        addFailure("folder without name", "folders/1", "name", "", E::keyNotFound, "folders[1].name");
        addFailure("folder with null name", "folders/1", "name", "null", E::valueNotFound, "folders[1].name");
        addFailure("parent of a number", "folders/1", "parent", "1", E::typeMismatch, "folders[1].parent");
        addFailure("item that is an array", "", "items", "[[]]", E::typeMismatch, "items[0]");
        addFailure("tag of a number", "items/0", "tags", "[1]", E::typeMismatch, "items[0].tags[0]");
        addFailure("name of a boolean", "items/0", "name", "false", E::typeMismatch, "items[0].name");
        addFailure("identifiers as an array", "items/0", "identifiers", "[]", E::typeMismatch, "items[0].identifiers");
        addFailure("identifiers as a string", "items/0", "identifiers", "\"x\"", E::typeMismatch,
                   "items[0].identifiers");
        addFailure("identifier of a number", "items/0/identifiers", "pin", "1234", E::typeMismatch,
                   "items[0].identifiers.pin");
        addFailure("identifier of a boolean", "items/0/identifiers", "flag", "true", E::typeMismatch,
                   "items[0].identifiers.flag");
        addFailure("identifier of a single object", "items/0/identifiers", "one", R"({"a": "b"})", E::typeMismatch,
                   "items[0].identifiers.one");
        addFailure("merged object with a number", "items/0/identifiers", "many", R"([{"a": "b"}, {"c": 1}])",
                   E::typeMismatch, "items[0].identifiers.many[1].c");
        // Null is refused inside a merged object, although null directly under identifiers is
        // accepted and adds nothing.
        addFailure("merged object with null", "items/0/identifiers", "many", R"([{"a": null}])", E::typeMismatch,
                   "items[0].identifiers.many[0].a");
        addFailure("merged array of strings", "items/0/identifiers", "many", R"(["a"])", E::typeMismatch,
                   "items[0].identifiers.many[0]");
    }
    // One bad member anywhere must make the whole load fail; no partial result comes back.
    void malformedExportsFailTheWholeFile() {
        JsonFixture fixture(passwordBossDocument);
        Error error;
        QVERIFY(!PasswordBossExport::loadExportFromFile(writeChangedRow(fixture), &error));
        compareRowError(error);
    }

    // Null counts as absent for optional members, and unknown keys are ignored whatever the type
    // of their value.
    void optionalAndUnknownKeysStillLoad_data() {
        addChangeColumns();
        addChange("parent null", "folders/1", "parent", "null");
        addChange("identifiers null", "items/0", "identifiers", "null");
        addChange("unknown key in the root", "", "version", "2");
        addChange("unknown key in a folder", "folders/0", "color", "{}");
        addChange("unknown key in an item", "items/0", "favorite", "true");
        addChange("items null", "", "items", "null");
    }
    void optionalAndUnknownKeysStillLoad() {
        JsonFixture fixture(passwordBossDocument);
        Error error;
        QVERIFY2(PasswordBossExport::loadExportFromFile(writeChangedRow(fixture), &error),
                 qPrintable(error.toString()));
    }
};

int runPasswordBossTests(int argc, char** argv) {
    TestPasswordBoss tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_passwordboss.moc"
