/*
 * Tests how DashlaneExport decodes a JSON export: a complete document, absent and unknown keys,
 * malformed records, and which of two faults is reported. Decoding is all or nothing, so one bad
 * member leaves no export and an error that carries a coding path such as ADDRESS[0].zipcode. The
 * malformed cases start from the complete document and change one member per data row, while the
 * other tests write small documents of their own.
 */
#include "StructuredTests.h"

#include "import/structured/DashlaneExport.h"
#include "JsonFixture.h"
#include "StructuredFixtures.h"

#include <QtTest>

class TestDashlane : public QObject {
    Q_OBJECT
private slots:
    // The expected values repeat the texts of dashlaneDocument. The import and round-trip tests
    // read the same document, so an edit to it has to be carried into the expectations of the
    // import test as well.
    void decodesEveryKindOfRecord() {
        JsonFixture fixture(dashlaneDocument);
        Error error;
        const auto dump = DashlaneExport::loadExportFromFile(fixture.write(fixture.text()), &error);
        // Stops the test here on a failed load, since the lines below dereference the result.
        QVERIFY2(dump, qPrintable(error.toString()));

        const DashlaneAddress& address = dump->addresses()->at(0);
        QCOMPARE(address.addressFull(), QStringLiteral("1 Main St"));
        QCOMPARE(address.addressName(), QStringLiteral("Home"));
        QCOMPARE(address.city(), QStringLiteral("Springfield"));
        QCOMPARE(address.country(), QStringLiteral("US"));
        QCOMPARE(address.receiver(), QStringLiteral("Ada"));
        QCOMPARE(address.state(), QStringLiteral("IL"));
        QCOMPARE(address.zipcode(), QStringLiteral("62701"));

        // The first login has all its members; the second lacks the optional ones.
        QCOMPARE(dump->logins()->size(), 2);
        const DashlaneLogin& login = dump->logins()->at(0);
        QCOMPARE(login.domain(), QStringLiteral("example.org"));
        QCOMPARE(login.email(), QStringLiteral("ada@example.org"));
        QCOMPARE(login.login(), QStringLiteral("ada"));
        QCOMPARE(login.note(), QStringLiteral("old account"));
        QCOMPARE(login.password(), QStringLiteral("pw-1"));
        QCOMPARE(login.secondaryLogin(), QStringLiteral("ada2"));
        QCOMPARE(login.title(), QStringLiteral("Example"));
        // An absent optional key gives std::nullopt and not an empty text, so callers can tell the
        // two apart.
        QCOMPARE(dump->logins()->at(1).note(), std::nullopt);
        QCOMPARE(dump->logins()->at(1).secondaryLogin(), std::nullopt);
        QCOMPARE(dump->logins()->at(1).password(), QString(""));

        const DashlaneBankAccount& bank = dump->bankAccounts()->at(0);
        QCOMPARE(bank.routingNumber(), QStringLiteral("BIC1"));
        QCOMPARE(bank.identifier(), QStringLiteral("Bank"));
        QCOMPARE(bank.number(), QStringLiteral("DE00 1234"));
        QCOMPARE(bank.name(), QStringLiteral("Checking"));
        QCOMPARE(bank.owner(), QStringLiteral("Ada"));
        QCOMPARE(bank.personalNote(), QStringLiteral("joint"));

        const DashlaneDriversLicense& licence = dump->driversLicenses()->at(0);
        QCOMPARE(licence.dateOfBirth(), QStringLiteral("1990-01-02"));
        QCOMPARE(licence.deliveryDate(), QStringLiteral("2010-03-04"));
        QCOMPARE(licence.expireDate(), QStringLiteral("2030-05-06"));
        QCOMPARE(licence.fullName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(licence.linkedIdentity(), QStringLiteral("ID1"));
        QCOMPARE(licence.number(), QStringLiteral("D123"));
        QCOMPARE(licence.personalNote(), QStringLiteral("car"));
        QCOMPARE(licence.sex(), QStringLiteral("F"));
        QCOMPARE(licence.state(), QStringLiteral("IL"));

        QCOMPARE(dump->personalEmails()->at(0).email(), QStringLiteral("ada@example.org"));
        const DashlaneIdentity& identity = dump->identities()->at(0);
        // Dates are kept as the text in the file: this one is not in the year-month-day form of
        // the licence's dates and still loads.
        QCOMPARE(identity.dateOfBirth(), QStringLiteral("10 Dec 1815"));
        QCOMPARE(identity.dateOfBirthArea(), QStringLiteral("London"));
        QCOMPARE(identity.fullName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(identity.placeOfBirth(), QStringLiteral("London"));
        QCOMPARE(identity.pseudo(), QStringLiteral("ada"));

        const DashlanePhoneNumber& phone = dump->phoneNumbers()->at(0);
        // The two name members come from the keys "name 1" and "name 2", which contain a blank.
        QCOMPARE(phone.nameOne(), QStringLiteral("Ada"));
        QCOMPARE(phone.nameTwo(), QStringLiteral("Mobile"));
        QCOMPARE(phone.number(), QStringLiteral("+1 555 0100"));
        QCOMPARE(phone.type(), QStringLiteral("mobile"));

        const DashlaneSocialSecurityCard& card = dump->socialSecurityCards()->at(0);
        QCOMPARE(card.dateOfBirth(), QStringLiteral("1990-01-02"));
        QCOMPARE(card.linkedIdentity(), QStringLiteral("ID1"));
        QCOMPARE(card.personalNote(), QStringLiteral("n"));
        QCOMPARE(card.sex(), QStringLiteral("F"));
        QCOMPARE(card.fullName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(card.number(), QStringLiteral("078-05"));

        // Companies, ID cards, credit cards, websites and passports are read as dictionaries that
        // keep the file's own keys, with no fixed set of members. The parentheses around the
        // expected values keep QCOMPARE from taking the commas inside the braces as macro
        // arguments.
        QCOMPARE(dump->companies()->at(0),
                 (TextDictionary{{"name", "Analytical Engines"}, {"jobTitle", "Programmer"}}));
        QCOMPARE(dump->idCards()->at(0), (TextDictionary{{"number", "ID-9"}}));
        QCOMPARE(dump->creditCards()->at(0), (TextDictionary{{"cardNumber", "4111 1111"}, {"securityCode", "123"}}));
        QCOMPARE(dump->websites()->at(0), (TextDictionary{{"website", "https://ada.example.org"}}));
        QCOMPARE(dump->passports()->at(0), (TextDictionary{{"number", "P-1"}, {"expireDate", "2031-01-01"}}));
    }

    // Covers the difference between a missing list and an empty one, and the exact match of the
    // root keys.
    void rootKeysAreOptionalAndExact() {
        JsonFixture fixture("{}");
        const auto empty = DashlaneExport::loadExportFromFile(fixture.write("{}"));
        QVERIFY(empty);
        QVERIFY(!empty->addresses() && !empty->logins() && !empty->bankAccounts() && !empty->driversLicenses() &&
                !empty->personalEmails() && !empty->identities() && !empty->phoneNumbers() &&
                !empty->socialSecurityCards() && !empty->companies() && !empty->idCards() && !empty->creditCards() &&
                !empty->websites() && !empty->passports());

        // ADDRESS is null and counts as missing, and the empty EMAIL list stays a list. The keys
        // "address" and "Passport" differ from the known ones in case alone and are ignored; if
        // they were matched, the number for the city and the 5 would make the load fail.
        const auto mixed = DashlaneExport::loadExportFromFile(
            fixture.write(R"({"ADDRESS": null, "EMAIL": [], "address": [{"city": 1}], "Passport": 5})"));
        QVERIFY(mixed);
        QVERIFY(!mixed->addresses());
        // The list is present but has no elements, unlike the addresses, which have no list at
        // all.
        QVERIFY(mixed->personalEmails().has_value() && mixed->personalEmails()->isEmpty());
        QVERIFY(!mixed->passports());

        // An export made in code starts without lists, and a setter accepts the same optional
        // value that the getter returns.
        DashlaneExport made;
        QVERIFY(!made.logins());
        made.setPersonalEmails(mixed->personalEmails());
        QVERIFY(made.personalEmails().has_value());
    }

    // Each row gives its name, the object to change, the key, the JSON put there, and the expected
    // code and coding path. The object is written with slashes, as in AUTHENTIFIANT/0, while the
    // error reports it as AUTHENTIFIANT[0]. The three codes separate a missing required key
    // (keyNotFound), a null where a value is required (valueNotFound) and a value of the wrong
    // type (typeMismatch).
    void malformedRecordsFailTheWholeFile_data() {
        using E = JsonDecodingErrorCode;
        addFailureColumns();
        addFailure("root key of an object", "", "ADDRESS", "{}", E::typeMismatch, "ADDRESS");
        // The fault lies in the element itself, so the path ends at its index and names no member.
        addFailure("element that is not an object", "", "EMAIL", "[\"a@b\"]", E::typeMismatch, "EMAIL[0]");
        addFailure("login without title", "AUTHENTIFIANT/0", "title", "", E::keyNotFound, "AUTHENTIFIANT[0].title");
        addFailure("login with null password", "AUTHENTIFIANT/1", "password", "null", E::valueNotFound,
                   "AUTHENTIFIANT[1].password");
        // The note may be absent, as the second login shows, but when present it has to be a text.
        addFailure("login note of a number", "AUTHENTIFIANT/0", "note", "1", E::typeMismatch, "AUTHENTIFIANT[0].note");
        addFailure("secondary login of a boolean", "AUTHENTIFIANT/0", "secondaryLogin", "true", E::typeMismatch,
                   "AUTHENTIFIANT[0].secondaryLogin");
        addFailure("address without zipcode", "ADDRESS/0", "zipcode", "", E::keyNotFound, "ADDRESS[0].zipcode");
        addFailure("bank note of a number", "BANKSTATEMENT/0", "PersonalNote", "12", E::typeMismatch,
                   "BANKSTATEMENT[0].PersonalNote");
        addFailure("bank without IBAN", "BANKSTATEMENT/0", "BankAccountIBAN", "", E::keyNotFound,
                   "BANKSTATEMENT[0].BankAccountIBAN");
        addFailure("licence number as a number", "DRIVERLICENCE/0", "Number", "123", E::typeMismatch,
                   "DRIVERLICENCE[0].Number");
        addFailure("licence linked identity of an object", "DRIVERLICENCE/0", "LinkedIdentity", "{}", E::typeMismatch,
                   "DRIVERLICENCE[0].LinkedIdentity");
        addFailure("identity without pseudo", "IDENTITY/0", "pseudo", "", E::keyNotFound, "IDENTITY[0].pseudo");
        addFailure("phone key without its blank", "PHONE/0", "name 1", "", E::keyNotFound, "PHONE[0].name 1");
        // The number is the one member this card cannot do without;
        // optionalAndUnknownKeysStillLoad() loads a card that has nothing else.
        addFailure("card without its number", "SOCIALSECURITYSTATEMENT/0", "SocialSecurityNumber", "", E::keyNotFound,
                   "SOCIALSECURITYSTATEMENT[0].SocialSecurityNumber");
        addFailure("company value of a number", "COMPANY/0", "founded", "1843", E::typeMismatch, "COMPANY[0].founded");
        // In the dictionary records a null is a typeMismatch, while a null password in a login is
        // a valueNotFound.
        addFailure("company value of null", "COMPANY/0", "name", "null", E::typeMismatch, "COMPANY[0].name");
        addFailure("credit card value of an array", "PAYMENTMEANS_CREDITCARD/0", "cardNumber", "[]", E::typeMismatch,
                   "PAYMENTMEANS_CREDITCARD[0].cardNumber");
        addFailure("website element that is a string", "", "PERSONALWEBSITE", "[\"x\"]", E::typeMismatch,
                   "PERSONALWEBSITE[0]");
    }
    // Both helpers work on the current data row: the first writes the changed document and gives
    // its path to the loader, the second compares the error with the row's code and path.
    void malformedRecordsFailTheWholeFile() {
        JsonFixture fixture(dashlaneDocument);
        Error error;
        QVERIFY(!DashlaneExport::loadExportFromFile(writeChangedRow(fixture), &error));
        compareRowError(error);
    }

    void optionalAndUnknownKeysStillLoad() {
        JsonFixture fixture("{}");
        Error error;
        // The licence's "fullName" is not the key the decoder looks for there, so it is skipped as
        // unknown and the licence has no full name. In the same way "name1" beside "name 1" is
        // ignored, although its value is a number.
        const auto dump = DashlaneExport::loadExportFromFile(fixture.write(R"({
            "SOCIALSECURITYSTATEMENT": [{"SocialSecurityNumber": "1"}],
            "DRIVERLICENCE": [{"DateOfBirth": "", "DeliveryDate": "", "ExpireDate": "", "Number": "", "State": "",
                               "fullName": "Ada", "Sex": null}],
            "PHONE": [{"name 1": "", "name 2": "", "number": "", "type": "", "name1": 5}],
            "IDCARD": [{}]})"),
                                                             &error);
        QVERIFY2(dump, qPrintable(error.toString()));
        const DashlaneSocialSecurityCard& card = dump->socialSecurityCards()->at(0);
        QVERIFY(!card.dateOfBirth() && !card.linkedIdentity() && !card.personalNote() && !card.sex() &&
                !card.fullName());
        QCOMPARE(dump->driversLicenses()->at(0).fullName(), std::nullopt);
        // A null under an optional key reads the same as a missing key.
        QCOMPARE(dump->driversLicenses()->at(0).sex(), std::nullopt);
        // An ID card without members still gives an element, an empty dictionary, and is not
        // dropped from the list.
        QVERIFY(dump->idCards()->at(0).isEmpty());
    }

    // Each document holds two faults, and the expected path tells which of them the decoder meets
    // first. The order of the keys in the text does not decide this.
    void theFirstFaultInDecodingOrderIsReported_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("codingPath");
        // The website stands first in the text, but passports are decoded earlier, so
        // PASSPORT[0].b is reported.
        QTest::newRow("passport before website")
            << QByteArray(R"({"PERSONALWEBSITE": [{"a": 1}], "PASSPORT": [{"b": 2}]})")
            << QStringLiteral("PASSPORT[0].b");
        // COMPANY has the wrong type as a whole, yet the missing addressFull inside the first
        // address wins because addresses are decoded earlier.
        QTest::newRow("address before company")
            << QByteArray(R"({"COMPANY": 1, "ADDRESS": [{}]})") << QStringLiteral("ADDRESS[0].addressFull");
        QTest::newRow("first element first")
            << QByteArray(R"({"EMAIL": [{}, {"email": 1}]})") << QStringLiteral("EMAIL[0].email");
        // Members follow the decoder's own order as well: domain is read before title, although
        // title comes first in the text.
        QTest::newRow("table order within a record") << QByteArray(R"({"AUTHENTIFIANT": [{"title": 1, "domain": 2}]})")
                                                     << QStringLiteral("AUTHENTIFIANT[0].domain");
    }
    void theFirstFaultInDecodingOrderIsReported() {
        QFETCH(QByteArray, text);
        QFETCH(QString, codingPath);
        JsonFixture fixture("{}");
        Error error;
        QVERIFY(!DashlaneExport::loadExportFromFile(fixture.write(text), &error));
        QCOMPARE(error.userInfo().value(QStringLiteral("codingPath")).toString(), codingPath);
    }
};

int runDashlaneTests(int argc, char** argv) {
    TestDashlane tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_dashlane.moc"
