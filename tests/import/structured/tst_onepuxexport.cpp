/*
 * Loads an export document whole and with one member changed at a time, then checks the decoded
 * tree, the error, or just whether the load succeeds. Single changes go through loadChanged, or
 * through addFailure and addChange rows that writeChangedRow turns into a file. Rejected rows
 * state the error code and its place, while accepted rows show which members may be absent, null
 * or unknown. The last tests leave files aside and compare the two category enumerations, which
 * share their codes except for 114.
 */
#include "StructuredTests.h"

#include "JsonFixture.h"
#include "import/structured/OnePuxExportData.h"
#include "import/structured/OnePuxItemCategory.h"
#include "StructuredFixtures.h"

#include <QtTest>

// The tree of export.data from its root down to an item's sections.
namespace {

// There are two notations for the same places: the slash paths tell the fixture which object to
// change, and itemAt is how errors spell the item's path, with indices in brackets.
const QString account = QStringLiteral("accounts/0");
const QString vault = QStringLiteral("accounts/0/vaults/0");
const QString item = QStringLiteral("accounts/0/vaults/0/items/0");
const QString itemAt = QStringLiteral("accounts[0].vaults[0].items[0]");

// rawValue goes in as JSON source, so a string needs its own quotes, and an empty byte array takes
// the key away. error may be null when a test looks only at the data. The result is empty when the
// changed text is refused.
std::optional<OnePuxExportData> loadChanged(JsonFixture& fixture, const QString& objectPath, const QString& key,
                                            const QByteArray& rawValue, Error* error) {
    return OnePuxExportData::loadWithFileURL(fixture.write(fixture.withMember(objectPath, key, rawValue)), error);
}
} // namespace

class TestOnePuxExport : public QObject {
    Q_OBJECT
private slots:
    // The literals repeat the content of onePuxExportDocument, so the two have to change together.
    // The first item fills the optional members and the second leaves them out, which covers both
    // states in one load.
    void decodesTheWholeTree() {
        JsonFixture fixture(onePuxExportDocument);
        Error error;
        const auto data = OnePuxExportData::loadWithFileURL(fixture.write(fixture.text()), &error);
        QVERIFY2(data, qPrintable(error.toString()));
        QCOMPARE(data->accounts().size(), 1);
        const OnePuxAccount& acc = data->accounts()[0];
        QCOMPARE(acc.attributes().accountName(), QStringLiteral("Family"));
        QCOMPARE(acc.attributes().name(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(acc.attributes().avatar(), QStringLiteral("ada.png"));
        QCOMPARE(acc.attributes().email(), QStringLiteral("ada@example.org"));
        QCOMPARE(acc.attributes().uuid(), QStringLiteral("ACC1"));
        QCOMPARE(acc.attributes().domain(), QStringLiteral("https://family.example.org/"));
        const OnePuxVault& v = acc.vaults()[0];
        QCOMPARE(v.attributes().uuid(), QStringLiteral("V1"));
        QCOMPARE(v.attributes().desc(), QStringLiteral("Shared logins"));
        QCOMPARE(v.attributes().avatar(), QStringLiteral("v.png"));
        QCOMPARE(v.attributes().name(), QStringLiteral("Shared"));
        QCOMPARE(v.attributes().type(), QStringLiteral("E"));
        QCOMPARE(v.items().size(), 2);

        const OnePuxItem& mail = v.items()[0];
        QCOMPARE(mail.uuid(), QStringLiteral("I1"));
        QVERIFY(mail.isFavorite());
        QCOMPARE(mail.createdAt(), qint64(1700000000));
        QCOMPARE(mail.updatedAt(), qint64(1700000100));
        QCOMPARE(mail.state(), QStringLiteral("active"));
        QCOMPARE(mail.categoryUuid(), QStringLiteral("001"));
        const OnePuxItemOverview& o = mail.overview();
        QCOMPARE(o.subtitle(), QStringLiteral("ada"));
        QCOMPARE(o.title(), QStringLiteral("Mail"));
        QCOMPARE(o.url(), QStringLiteral("https://mail.example.org"));
        QCOMPARE(o.urls()->size(), 2);
        QCOMPARE(o.urls()->at(0).label(), QStringLiteral("website"));
        QCOMPARE(o.urls()->at(0).url(), QStringLiteral("https://mail.example.org"));
        QCOMPARE(o.urls()->at(1).label(), std::nullopt);
        QCOMPARE(o.ps(), qint64(80));
        QCOMPARE(o.pbe(), 64.5);
        QCOMPARE(o.pgrng(), true);
        QCOMPARE(o.tags(), (QStringList{"work", "mail"}));
        const OnePuxItemDetails& d = mail.details();
        QCOMPARE(d.loginFields()->size(), 1);
        QCOMPARE(d.notesPlain(), QStringLiteral("Two-factor on"));
        QCOMPARE(d.sections()->at(0).title(), QStringLiteral("Extra"));
        QCOMPARE(d.sections()->at(0).name(), QStringLiteral("extra"));
        QVERIFY(d.sections()->at(0).fields().isEmpty());
        // An empty history in the file is kept as a present, empty list, unlike the second item
        // below, which has no list at all.
        QVERIFY(d.passwordHistory().has_value() && d.passwordHistory()->isEmpty());
        QCOMPARE(d.documentAttributes()->fileName(), QStringLiteral("scan.pdf"));
        QCOMPARE(d.documentAttributes()->documentId(), QStringLiteral("D1"));
        QCOMPARE(d.documentAttributes()->decryptedSizeValue(), qint64(2048));

        const OnePuxItem& bare = v.items()[1];
        QVERIFY(!bare.isFavorite());
        QCOMPARE(bare.categoryUuid(), QStringLiteral("999"));
        // subtitle is required but may be empty, so it comes back as an empty string, while the
        // missing optional members come back without a value.
        QCOMPARE(bare.overview().subtitle(), QString(""));
        QVERIFY(!bare.overview().url() && !bare.overview().urls() && !bare.overview().tags() && !bare.overview().ps() &&
                !bare.overview().pbe() && !bare.overview().pgrng());
        QVERIFY(!bare.details().loginFields() && !bare.details().notesPlain() && !bare.details().sections() &&
                !bare.details().passwordHistory() && !bare.details().documentAttributes());
    }

    void smallestDocuments_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("loads");
        QTest::newRow("no accounts") << QByteArray(R"({"accounts": []})") << true;
        QTest::newRow("empty object") << QByteArray("{}") << false;
        QTest::newRow("account without vaults") << QByteArray(R"({"accounts": [{"attrs": {}, "vaults": []}]})") << true;
        QTest::newRow("vault without items")
            << QByteArray(R"({"accounts": [{"attrs": {}, "vaults": [{"attrs": {}, "items": []}]}]})") << true;
        QTest::newRow("accounts of null") << QByteArray(R"({"accounts": null})") << false;
    }
    // Arrays may be empty at each level and attrs may be {}, but accounts has to be there and be
    // an array. The fixture's own {} plays no part, since the row's text is written in its place.
    void smallestDocuments() {
        QFETCH(QByteArray, text);
        QFETCH(bool, loads);
        JsonFixture fixture("{}");
        QCOMPARE(OnePuxExportData::loadWithFileURL(fixture.write(text)).has_value(), loads);
    }

    void favouriteIsAPositiveFavIndex_data() {
        QTest::addColumn<QByteArray>("favIndex");
        QTest::addColumn<bool>("favorite");
        QTest::newRow("1") << QByteArray("1") << true;
        // Cut to 32 bits, this value would become -1 and the item would lose its favourite mark,
        // so the sign has to be tested on the full 64 bits.
        QTest::newRow("large") << QByteArray("9223372036854775807") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("-1") << QByteArray("-1") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void favouriteIsAPositiveFavIndex() {
        QFETCH(QByteArray, favIndex);
        QFETCH(bool, favorite);
        JsonFixture fixture(onePuxExportDocument);
        Error error;
        const auto data = loadChanged(fixture, item, "favIndex", favIndex, &error);
        QVERIFY2(data, qPrintable(error.toString()));
        QCOMPARE(data->accounts()[0].vaults()[0].items()[0].isFavorite(), favorite);
    }

    // -1 stands for a size that is not given, whether the key is null or absent, so that a real
    // size of 0 stays distinct. The unchanged 2048 is checked in decodesTheWholeTree.
    void decryptedSizeValue_data() {
        QTest::addColumn<QByteArray>("decryptedSize");
        QTest::addColumn<qint64>("value");
        QTest::newRow("absent") << QByteArray() << qint64(-1);
        QTest::newRow("null") << QByteArray("null") << qint64(-1);
        QTest::newRow("0") << QByteArray("0") << qint64(0);
    }
    void decryptedSizeValue() {
        QFETCH(QByteArray, decryptedSize);
        QFETCH(qint64, value);
        JsonFixture fixture(onePuxExportDocument);
        const auto data =
            loadChanged(fixture, item + "/details/documentAttributes", "decryptedSize", decryptedSize, nullptr);
        QVERIFY(data);
        QCOMPARE(data->accounts()[0].vaults()[0].items()[0].details().documentAttributes()->decryptedSizeValue(),
                 value);
    }

    void emptyUrlsDifferFromAbsentOnes() {
        JsonFixture fixture(onePuxExportDocument);
        // The text [] has to give a present, empty list, so code that reads urls must ask for
        // has_value() before isEmpty().
        const auto data = loadChanged(fixture, item + "/overview", "urls", "[]", nullptr);
        QVERIFY(data);
        const auto& urls = data->accounts()[0].vaults()[0].items()[0].overview().urls();
        QVERIFY(urls.has_value());
        QVERIFY(urls->isEmpty());
        QCOMPARE(data->accounts()[0].vaults()[0].items()[0].overview().pbe(), 64.5);
        // pbe is a floating-point member that also takes a whole number, so 12 gives 12.0. ps is
        // an integer, and the failure rows below show it refusing 1.5.
        const auto whole = loadChanged(fixture, item + "/overview", "pbe", "12", nullptr);
        QCOMPARE(whole->accounts()[0].vaults()[0].items()[0].overview().pbe(), 12.0);
    }

    // Each row gives a name, the slash path of the object to change, the key, its raw JSON, and
    // the expected code and error path. An empty object path means the root, and an empty raw
    // value removes the key. Removing uuid from the item, for instance, expects keyNotFound at
    // accounts[0].vaults[0].items[0].uuid, a path that ends in the very key that is absent.
    void malformedTreesFailTheWholeFile_data() {
        using E = JsonDecodingErrorCode;
        addFailureColumns();
        addFailure("root without accounts", "", "accounts", "", E::keyNotFound, "accounts");
        addFailure("accounts of an object", "", "accounts", "{}", E::typeMismatch, "accounts");
        addFailure("account that is a string", "", "accounts", "[\"a\"]", E::typeMismatch, "accounts[0]");
        addFailure("account without attrs", account, "attrs", "", E::keyNotFound, "accounts[0].attrs");
        addFailure("account without vaults", account, "vaults", "", E::keyNotFound, "accounts[0].vaults");
        addFailure("account name of a number", account + "/attrs", "name", "7", E::typeMismatch,
                   "accounts[0].attrs.name");
        addFailure("vault without attrs", vault, "attrs", "", E::keyNotFound, "accounts[0].vaults[0].attrs");
        addFailure("vault without items", vault, "items", "", E::keyNotFound, "accounts[0].vaults[0].items");
        addFailure("vault type of an array", vault + "/attrs", "type", "[]", E::typeMismatch,
                   "accounts[0].vaults[0].attrs.type");
        addFailure("item without uuid", item, "uuid", "", E::keyNotFound, itemAt + ".uuid");
        addFailure("item without createdAt", item, "createdAt", "", E::keyNotFound, itemAt + ".createdAt");
        addFailure("item without updatedAt", item, "updatedAt", "", E::keyNotFound, itemAt + ".updatedAt");
        addFailure("item without state", item, "state", "", E::keyNotFound, itemAt + ".state");
        // A required key holding null is told apart from a missing one: valueNotFound here,
        // keyNotFound in the row above.
        addFailure("item with null state", item, "state", "null", E::valueNotFound, itemAt + ".state");
        addFailure("item without overview", item, "overview", "", E::keyNotFound, itemAt + ".overview");
        addFailure("item without details", item, "details", "", E::keyNotFound, itemAt + ".details");
        addFailure("favIndex as text", item, "favIndex", "\"1\"", E::typeMismatch, itemAt + ".favIndex");
        addFailure("categoryUuid as a number", item, "categoryUuid", "1", E::typeMismatch, itemAt + ".categoryUuid");
        addFailure("overview without subtitle", item + "/overview", "subtitle", "", E::keyNotFound,
                   itemAt + ".overview.subtitle");
        addFailure("overview without title", item + "/overview", "title", "", E::keyNotFound,
                   itemAt + ".overview.title");
        addFailure("pgrng as a number", item + "/overview", "pgrng", "1", E::typeMismatch, itemAt + ".overview.pgrng");
        addFailure("ps as a fraction", item + "/overview", "ps", "1.5", E::typeMismatch, itemAt + ".overview.ps");
        addFailure("pbe as text", item + "/overview", "pbe", "\"12\"", E::typeMismatch, itemAt + ".overview.pbe");
        // The first tag is valid, so the path must carry the index of the element that failed,
        // which is 1 when counted from zero.
        addFailure("tag of a number", item + "/overview", "tags", "[\"a\", 2]", E::typeMismatch,
                   itemAt + ".overview.tags[1]");
        addFailure("url element without url", item + "/overview/urls/1", "url", "", E::keyNotFound,
                   itemAt + ".overview.urls[1].url");
        addFailure("notes of an object", item + "/details", "notesPlain", "{}", E::typeMismatch,
                   itemAt + ".details.notesPlain");
        addFailure("section without title", item + "/details/sections/0", "title", "", E::keyNotFound,
                   itemAt + ".details.sections[0].title");
        addFailure("section without fields", item + "/details/sections/0", "fields", "", E::keyNotFound,
                   itemAt + ".details.sections[0].fields");
        addFailure("document without fileName", item + "/details/documentAttributes", "fileName", "", E::keyNotFound,
                   itemAt + ".details.documentAttributes.fileName");
        addFailure("document without documentId", item + "/details/documentAttributes", "documentId", "",
                   E::keyNotFound, itemAt + ".details.documentAttributes.documentId");
        addFailure("decryptedSize as text", item + "/details/documentAttributes", "decryptedSize", "\"2048\"",
                   E::typeMismatch, itemAt + ".details.documentAttributes.decryptedSize");
        // The first item is still good here, yet the load has to fail: a bad item is not skipped
        // to save the others.
        addFailure("second item broken", "accounts/0/vaults/0/items/1", "overview", "[]", E::typeMismatch,
                   "accounts[0].vaults[0].items[1].overview");
    }
    void malformedTreesFailTheWholeFile() {
        JsonFixture fixture(onePuxExportDocument);
        Error error;
        QVERIFY(!OnePuxExportData::loadWithFileURL(writeChangedRow(fixture), &error));
        compareRowError(error);
    }

    // Optional members accept both absence and null, and unknown keys are ignored whatever they
    // hold. As an empty raw value already means an absent key, an empty JSON string has to be
    // written as two quotes, as in the last row.
    void optionalAndUnknownKeysStillLoad_data() {
        addChangeColumns();
        addChange("unknown key in the root", "", "version", "3");
        addChange("unknown key in an account", account, "plan", "{\"x\": [null]}");
        addChange("unknown key in a vault", vault, "color", "\"red\"");
        addChange("unknown key in an item", item, "trashed", "false");
        addChange("unknown key in the details", item + "/details", "extra", "1.5");
        // Keys match by case. If Title were taken for title, the number 5 would be a type
        // mismatch; as an unknown key it leaves the real title in place.
        addChange("Title is not title", item + "/overview", "Title", "5");
        addChange("empty account attrs", account, "attrs", "{}");
        addChange("account name null", account + "/attrs", "name", "null");
        addChange("vault desc absent", vault + "/attrs", "desc", "");
        addChange("url absent", item + "/overview", "url", "");
        addChange("tags null", item + "/overview", "tags", "null");
        addChange("section name absent", item + "/details/sections/0", "name", "");
        addChange("documentAttributes null", item + "/details", "documentAttributes", "null");
        addChange("empty subtitle", item + "/overview", "subtitle", "\"\"");
    }
    void optionalAndUnknownKeysStillLoad() {
        JsonFixture fixture(onePuxExportDocument);
        Error error;
        QVERIFY2(OnePuxExportData::loadWithFileURL(writeChangedRow(fixture), &error), qPrintable(error.toString()));
    }

    void categoryCodes() {
        // Leading zeros are part of the text code: 001 is found, while 1, 01 and 0010 give
        // nothing. 114 is refused as text although the integer lookup knows it as sshKeys.
        QCOMPARE(onePuxItemCategoryFromString(u"001"), OnePuxItemCategory::loginItems);
        QCOMPARE(onePuxItemCategoryFromString(u"115"), OnePuxItemCategory::cryptoWallet);
        for (QStringView none : {u"114", u"101", u"1", u"01", u"0010", u""})
            QVERIFY2(!onePuxItemCategoryFromString(none), qPrintable(none.toString()));
        QCOMPARE(onePuxItemCategoryCode(OnePuxItemCategory::softwareLicenses), QStringLiteral("100"));
        QCOMPARE(onePuxItemCategoryCode(OnePuxItemCategory::databases), QStringLiteral("102"));

        QCOMPARE(onePuxItemCategoryTypeFromInteger(114), OnePuxItemCategoryType::sshKeys);
        QCOMPARE(onePuxItemCategoryTypeFromInteger(6), OnePuxItemCategoryType::documents);
        // These numbers probe the edges and gaps: 0 and -1 lie below the codes, 7 follows
        // documents at 6, 101 sits between 100 and 102, and 116 comes after 115.
        for (qint64 none : {0LL, 7LL, 99LL, 101LL, 116LL, -1LL})
            QVERIFY2(!onePuxItemCategoryTypeFromInteger(none), qPrintable(QString::number(none)));
        QCOMPARE(onePuxItemCategoryTypeValue(OnePuxItemCategoryType::wirelessRouters), qint64(109));
    }

    // Sweeps the numbers that three digits can write, so a code added to one enumeration and not
    // to the other shows up. It compares codes, not the names of the enumerators.
    void bothCategoryEnumerationsAgreeOnTheirCodes() {
        for (qint64 number = 0; number < 1000; ++number) {
            // Pads with zeros to three digits, so 7 becomes 007 and 100 stays as it is. Without
            // the padding, the text lookup would refuse the codes below 100.
            const QString code = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
            const auto category = onePuxItemCategoryFromString(code);
            const auto type = onePuxItemCategoryTypeFromInteger(number);
            // At 114 the right side is false although the type exists, so the text lookup must
            // come back empty. Elsewhere both lookups must know the number or both must not: 6
            // compares true with true, 7 false with false.
            QCOMPARE(category.has_value(), type.has_value() && number != 114);
            // Turning a found value back must give the code it came from, which also rules out two
            // codes sharing one enumerator.
            if (category)
                QCOMPARE(onePuxItemCategoryCode(*category), code);
            if (type)
                QCOMPARE(onePuxItemCategoryTypeValue(*type), number);
        }
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the .moc include below has to stay. qExec returns
// 0 when no test failed.
int runOnePuxExportTests(int argc, char** argv) {
    TestOnePuxExport tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_onepuxexport.moc"
