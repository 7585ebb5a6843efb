/*
 * Tests how the leaf records of an export.data document are decoded, and which changes to them
 * make the load fail. Each test starts from the same JSON document, changes at most one member,
 * writes the result to a file and loads that file through OnePuxExportData. The data-driven tests
 * take their changes from the table function of the same name ending in _data. Failing rows also
 * name the error code and the place where the error must be reported.
 */
#include "StructuredTests.h"

#include "JsonFixture.h"
#include "import/structured/OnePuxExportData.h"
#include "StructuredFixtures.h"

#include <QtTest>

// Makes the enum known to Qt's meta-type system, through which QTest handles the cells of its
// tables.
Q_DECLARE_METATYPE(OnePuxSectionValueType)

// The leaf records of export.data: section fields and their values, login fields and the
// password history, decoded through the whole file as the import does.
namespace {

// Two spellings of the same places: the slash-separated paths tell the fixture which object to
// change, the names ending in At are how a decoding error reports that object. Change both
// together, or a row will alter one place and expect the error at another.
const QString details = QStringLiteral("accounts/0/vaults/0/items/0/details");
const QString field = details + QStringLiteral("/sections/0/fields/0");
const QString fieldAt = QStringLiteral("accounts[0].vaults[0].items[0].details.sections[0].fields[0]");
const QString detailsAt = QStringLiteral("accounts[0].vaults[0].items[0].details");

// Takes the first account, vault and item without checking the counts, so call it only once the
// load has been verified. The result refers into data, which has to outlive it.
const OnePuxItemDetails& detailsOf(const OnePuxExportData& data) {
    return data.accounts()[0].vaults()[0].items()[0].details();
}
} // namespace

// The private slots are the tests; a slot with a _data partner runs once per row of its table.
// Since the class is defined in a .cpp file, the .moc file has to be included at the end.
class TestOnePuxFields : public QObject {
    Q_OBJECT
private slots:
    // Loads the unchanged document. Fields are picked by index, so their order in the fixture
    // matters: concealed, sign-on, email, address, key, date and month stand at 0 to 6.
    void decodesEveryKindOfField() {
        JsonFixture fixture(onePuxFieldsDocument);
        Error error;
        const auto data = OnePuxExportData::loadWithFileURL(fixture.write(fixture.text()), &error);
        QVERIFY2(data, qPrintable(error.toString()));
        const OnePuxItemDetails& d = detailsOf(*data);

        QCOMPARE(d.loginFields()->size(), 2);
        const OnePuxLoginField& user = d.loginFields()->at(0);
        QCOMPARE(user.value(), QStringLiteral("ada"));
        QCOMPARE(user.name(), QStringLiteral("username"));
        QCOMPARE(user.fieldType(), QStringLiteral("T"));
        QCOMPARE(user.designation(), QStringLiteral("username"));
        QCOMPARE(d.loginFields()->at(1).name(), std::nullopt);
        QCOMPARE(d.loginFields()->at(1).designation(), std::nullopt);
        QCOMPARE(d.passwordHistory()->at(0).value(), QStringLiteral("pw-zero"));
        QCOMPARE(d.passwordHistory()->at(0).time(), qint64(1600000000));

        const QList<OnePuxSectionField>& fields = d.sections()->at(0).fields();
        QCOMPARE(fields.size(), 7);
        const OnePuxSectionField& pin = fields[0];
        QCOMPARE(pin.title(), QStringLiteral("PIN"));
        QCOMPARE(pin.identifier(), QStringLiteral("pin"));
        QCOMPARE(pin.value().concealed(), QStringLiteral("1234"));
        QCOMPARE(pin.value().valueType(), OnePuxSectionValueType::concealed);
        // The field is first in the list yet reports 3: this is the number given in the file, not
        // the position.
        QCOMPARE(pin.indexAtSource(), qint64(3));
        QVERIFY(pin.guarded());
        QVERIFY(!pin.multiline());
        QVERIFY(pin.dontGenerate());
        // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
        // commas inside the braces.
        QCOMPARE(pin.inputTraits(), (TextDictionary{{"keyboard", "numberPad"}, {"correction", "no"}}));

        const OnePuxSectionFieldValue& sso = fields[1].value();
        QCOMPARE(sso.valueType(), OnePuxSectionValueType::ssoLogin);
        QCOMPARE(sso.ssoLogin()->provider(), QStringLiteral("Example ID"));
        QCOMPARE(sso.ssoLogin()->item(), (TextDictionary{{"uuid", "X1"}}));
        QCOMPARE(fields[1].indexAtSource(), std::nullopt);
        QCOMPARE(fields[1].inputTraits(), std::nullopt);

        QCOMPARE(fields[2].value().valueType(), OnePuxSectionValueType::email);
        QCOMPARE(fields[2].value().email()->emailAddress(), QStringLiteral("ada@example.org"));

        const OnePuxSectionFieldValue& home = fields[3].value();
        QCOMPARE(home.valueType(), OnePuxSectionValueType::address);
        QCOMPARE(home.address()->street(), QStringLiteral("1 Main St"));
        QCOMPARE(home.address()->city(), QStringLiteral("Springfield"));
        QCOMPARE(home.address()->state(), QStringLiteral("IL"));
        QCOMPARE(home.address()->zip(), QStringLiteral("62701"));
        QCOMPARE(home.address()->countryCode(), QStringLiteral("us"));
        QVERIFY(fields[3].multiline());

        const OnePuxSectionFieldValue& key = fields[4].value();
        QCOMPARE(key.valueType(), OnePuxSectionValueType::sshKey);
        // The outer key is PRIV-A and the one in the metadata PRIV-B, so mixing the two up would
        // fail here. The import test expects PRIV-B in the stored entry.
        QCOMPARE(key.sshKey()->privateKey(), QStringLiteral("PRIV-A"));
        QCOMPARE(key.sshKey()->metadata().privateKey(), QStringLiteral("PRIV-B"));
        QCOMPARE(key.sshKey()->metadata().publicKey(), QStringLiteral("ssh-ed25519 AAAA"));
        QCOMPARE(key.sshKey()->metadata().fingerprint(), QStringLiteral("SHA256:xyz"));
        QCOMPARE(key.sshKey()->metadata().keyType(), QStringLiteral("ed25519"));

        QCOMPARE(fields[5].value().valueType(), OnePuxSectionValueType::date);
        // 1577836800 seconds are 18262 days of 86400, which leads from 1970-01-01 to 2020-01-01
        // 00:00 UTC. The number accessor of a kind that is not present gives -1.
        QCOMPARE(fields[5].value().dateValue(), qint64(1577836800));
        QCOMPARE(fields[5].value().monthYearValue(), qint64(-1));
        QCOMPARE(fields[6].value().valueType(), OnePuxSectionValueType::monthYear);
        QCOMPARE(fields[6].value().monthYearValue(), qint64(202812));
        QCOMPARE(fields[6].value().dateValue(), qint64(-1));
    }

    // Each row holds the JSON for the first field's value, with the kind and the date expected
    // from it. When several kinds are present, a fixed order of kinds decides.
    void valueTypeIsTheFirstPresentKind_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<OnePuxSectionValueType>("type");
        QTest::addColumn<qint64>("dateValue");
        using T = OnePuxSectionValueType;
        QTest::newRow("empty") << QByteArray("{}") << T::none << qint64(-1);
        QTest::newRow("only unknown keys") << QByteArray(R"({"reference": "x"})") << T::none << qint64(-1);
        // This row and the next differ only in the order of the keys and both give string, so the
        // order in the file has no influence.
        QTest::newRow("concealed then string")
            << QByteArray(R"({"concealed": "a", "string": "b"})") << T::string << qint64(-1);
        QTest::newRow("string then concealed")
            << QByteArray(R"({"string": "b", "concealed": "a"})") << T::string << qint64(-1);
        QTest::newRow("empty string") << QByteArray(R"({"string": ""})") << T::string << qint64(-1);
        QTest::newRow("phone") << QByteArray(R"({"phone": "555"})") << T::phone << qint64(-1);
        QTest::newRow("url") << QByteArray(R"({"url": "example.org"})") << T::url << qint64(-1);
        QTest::newRow("menu") << QByteArray(R"({"menu": "b"})") << T::menu << qint64(-1);
        QTest::newRow("totp") << QByteArray(R"({"totp": "otpauth-uri"})") << T::totp << qint64(-1);
        QTest::newRow("card number and date")
            << QByteArray(R"({"creditCardNumber": "4111", "date": 7})") << T::date << qint64(7);
        // The metadata is complete because a missing key in it would fail the load before a kind
        // could be chosen. The card type wins over the key.
        QTest::newRow("ssh key and card type")
            << QByteArray(R"({"sshKey": {"privateKey": "k", "metadata": {"privateKey": "k", "publicKey": "p",
                "fingerprint": "f", "keyType": "t"}}, "creditCardType": "visa"})")
            << T::creditCardType << qint64(-1);
        QTest::newRow("card number") << QByteArray(R"({"creditCardNumber": "4111"})") << T::creditCardNumber
                                     << qint64(-1);
        // A null date counts as absent and -1 as present, yet dateValue() gives -1 for both. Only
        // valueType() tells them apart.
        QTest::newRow("date of null is absent") << QByteArray(R"({"date": null})") << T::none << qint64(-1);
        QTest::newRow("date of -1 is present") << QByteArray(R"({"date": -1})") << T::date << qint64(-1);
        QTest::newRow("date of 0") << QByteArray(R"({"date": 0})") << T::date << qint64(0);
        // Together with the ssh key row this fixes a part of the order: monthYear, then
        // creditCardType, then sshKey.
        QTest::newRow("month before card type")
            << QByteArray(R"({"creditCardType": "visa", "monthYear": 202401})") << T::monthYear << qint64(-1);
        QTest::newRow("null string does not count")
            << QByteArray(R"({"string": null, "phone": "1"})") << T::phone << qint64(-1);
    }
    void valueTypeIsTheFirstPresentKind() {
        QFETCH(QByteArray, value);
        QFETCH(OnePuxSectionValueType, type);
        QFETCH(qint64, dateValue);
        JsonFixture fixture(onePuxFieldsDocument);
        Error error;
        const auto data =
            OnePuxExportData::loadWithFileURL(fixture.write(fixture.withMember(field, "value", value)), &error);
        QVERIFY2(data, qPrintable(error.toString()));
        const OnePuxSectionFieldValue& decoded = detailsOf(*data).sections()->at(0).fields()[0].value();
        QCOMPARE(decoded.valueType(), type);
        QCOMPARE(decoded.dateValue(), dateValue);
        // With no known kind present the other accessors have to agree: numbers give -1 and
        // optionals are empty.
        if (type == OnePuxSectionValueType::none) {
            QCOMPARE(decoded.monthYearValue(), qint64(-1));
            QVERIFY(!decoded.string() && !decoded.concealed() && !decoded.email() && !decoded.sshKey());
        }
    }

    void valueTypeFromInteger_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("expected"); // -1 for none
        // Samples both sides of the valid range 0 to 14: the number 14 expects 14, while 15 and
        // the smallest qint64 expect no type, written as -1.
        for (qint64 n : {-1LL, 0LL, 9LL, 12LL, 13LL, 14LL, 15LL, std::numeric_limits<qint64>::min()})
            QTest::addRow("%lld", static_cast<long long>(n)) << n << (n >= 0 && n <= 14 ? int(n) : -1);
    }
    void valueTypeFromInteger() {
        QFETCH(qint64, number);
        QFETCH(int, expected);
        const auto type = onePuxSectionValueTypeFromInteger(number);
        QCOMPARE(type.has_value(), expected >= 0);
        if (type)
            QCOMPARE(qint64(*type), qint64(expected));
    }

    // A row gives its name, the object to change, the key, the JSON for it, and the expected code
    // and path. A missing key is keyNotFound, a null one valueNotFound and a wrong JSON type
    // typeMismatch. The path ends in the key concerned, even when that key is missing.
    void malformedFieldsFailTheWholeFile_data() {
        using E = JsonDecodingErrorCode;
        addFailureColumns();
        const QString value = field + QStringLiteral("/value");
        const QString valueAt = fieldAt + QStringLiteral(".value");
        addFailure("field without title", field, "title", "", E::keyNotFound, fieldAt + ".title");
        addFailure("field without id", field, "id", "", E::keyNotFound, fieldAt + ".id");
        addFailure("field with null value", field, "value", "null", E::valueNotFound, valueAt);
        addFailure("value that is a string", field, "value", "\"x\"", E::typeMismatch, valueAt);
        addFailure("field without guarded", field, "guarded", "", E::keyNotFound, fieldAt + ".guarded");
        addFailure("field without multiline", field, "multiline", "", E::keyNotFound, fieldAt + ".multiline");
        addFailure("field without dontGenerate", field, "dontGenerate", "", E::keyNotFound, fieldAt + ".dontGenerate");
        addFailure("guarded as a string", field, "guarded", "\"true\"", E::typeMismatch, fieldAt + ".guarded");
        addFailure("indexAtSource as a fraction", field, "indexAtSource", "1.5", E::typeMismatch,
                   fieldAt + ".indexAtSource");
        // Only the value under c is wrong, so the path has to reach into the dictionary and name
        // that key.
        addFailure("input trait of a number", field, "inputTraits", R"({"a": "b", "c": 1})", E::typeMismatch,
                   fieldAt + ".inputTraits.c");
        addFailure("input trait of an object", field, "inputTraits", R"({"a": {}})", E::typeMismatch,
                   fieldAt + ".inputTraits.a");
        addFailure("date as a string", value, "date", "\"2020-01-01\"", E::typeMismatch, valueAt + ".date");
        addFailure("monthYear as a string", value, "monthYear", "\"202001\"", E::typeMismatch, valueAt + ".monthYear");
        addFailure("concealed as a number", value, "concealed", "1234", E::typeMismatch, valueAt + ".concealed");
        // The key in the file is email_address, unlike the accessor emailAddress().
        addFailure("email under another key", value, "email", R"({"emailAddress": "a@b"})", E::keyNotFound,
                   valueAt + ".email.email_address");
        // Likewise the file says country where the accessor is countryCode().
        addFailure("address naming countryCode", value, "address",
                   R"({"street": "", "city": "", "state": "", "zip": "", "countryCode": "us"})", E::keyNotFound,
                   valueAt + ".address.country");
        addFailure("sso without provider", value, "ssoLogin", R"({"item": {}})", E::keyNotFound,
                   valueAt + ".ssoLogin.provider");
        addFailure("sso item of a boolean", value, "ssoLogin", R"({"provider": "p", "item": {"x": true}})",
                   E::typeMismatch, valueAt + ".ssoLogin.item.x");
        addFailure("ssh key without metadata", value, "sshKey", R"({"privateKey": "k"})", E::keyNotFound,
                   valueAt + ".sshKey.metadata");
        addFailure("ssh metadata without keyType", value, "sshKey",
                   R"({"privateKey": "k", "metadata": {"privateKey": "k", "publicKey": "p", "fingerprint": "f"}})",
                   E::keyNotFound, valueAt + ".sshKey.metadata.keyType");
        addFailure("login field without fieldType", details + "/loginFields/0", "fieldType", "", E::keyNotFound,
                   detailsAt + ".loginFields[0].fieldType");
        addFailure("login field with null value", details + "/loginFields/1", "value", "null", E::valueNotFound,
                   detailsAt + ".loginFields[1].value");
        addFailure("login field designation of a number", details + "/loginFields/1", "designation", "2",
                   E::typeMismatch, detailsAt + ".loginFields[1].designation");
        addFailure("history without time", details + "/passwordHistory/0", "time", "", E::keyNotFound,
                   detailsAt + ".passwordHistory[0].time");
        // Numbers written as text are not converted, neither here nor for date and monthYear
        // above.
        addFailure("history time as a string", details + "/passwordHistory/0", "time", "\"1600000000\"",
                   E::typeMismatch, detailsAt + ".passwordHistory[0].time");
    }
    void malformedFieldsFailTheWholeFile() {
        JsonFixture fixture(onePuxFieldsDocument);
        Error error;
        // writeChangedRow() applies the change of the current row. One bad leaf must leave no
        // result at all, not a partial one.
        QVERIFY(!OnePuxExportData::loadWithFileURL(writeChangedRow(fixture), &error));
        compareRowError(error);
    }

    // The counterpart of the failing rows: keys that may be absent or null, and keys the decoder
    // does not know. The unknown ones hold an array, a number and a boolean, so they have to be
    // skipped whatever their type.
    void optionalAndUnknownKeysStillLoad_data() {
        addChangeColumns();
        addChange("indexAtSource absent", field, "indexAtSource", "");
        addChange("indexAtSource null", field, "indexAtSource", "null");
        addChange("inputTraits null", field, "inputTraits", "null");
        addChange("inputTraits empty", field, "inputTraits", "{}");
        addChange("unknown key in a field", field, "purpose", "[1, {\"x\": null}]");
        addChange("unknown key in a value", field + "/value", "reference", "42");
        addChange("sso without item", field, "value", R"({"ssoLogin": {"provider": "p"}})");
        addChange("login field without name", details + "/loginFields/0", "name", "");
        addChange("unknown key in a history entry", details + "/passwordHistory/0", "device", "true");
    }
    void optionalAndUnknownKeysStillLoad() {
        JsonFixture fixture(onePuxFieldsDocument);
        Error error;
        QVERIFY2(OnePuxExportData::loadWithFileURL(writeChangedRow(fixture), &error), qPrintable(error.toString()));
    }
};

// Hands on the result of qExec, which is 0 when no test has failed.
int runOnePuxFieldTests(int argc, char** argv) {
    TestOnePuxFields tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_onepuxfields.moc"
