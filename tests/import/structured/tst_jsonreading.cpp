/*
 * Feeds JSON texts to OnePuxExportData::loadWithFileURL and checks either the decoded value or the
 * error that comes back. A JsonFixture holds a starting document: withMember builds a changed text
 * from it, and write stores a text and gives the path to load. Failures fall into two domains,
 * FileReadingErrorDomain when the file can't be read and JSONDecodingErrorDomain once its text is
 * at fault. Slots ending in _data supply the rows for the slot of the same name, which QtTest runs
 * once per row.
 */
#include "StructuredTests.h"

#include "JsonFixture.h"
#include "import/structured/OnePuxExportData.h"
#include "StructuredFixtures.h"

#include <QtTest>

// What every loader shares: reading the file, parsing JSON and the reading of numbers, seen
// through the 1PUX loader.
namespace {
const QString itemPath = QStringLiteral("accounts/0/vaults/0/items/0");
} // namespace

class TestJsonReading : public QObject {
    Q_OBJECT
private slots:
    void unreadableFilesGiveTheFileError_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("missing file") << false;
        QTest::newRow("a folder") << true;
    }
    // The folder row matters because its path exists and still can't be read as a file. Both rows
    // must report the path exactly as it was passed in.
    void unreadableFilesGiveTheFileError() {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const QString path = folder ? dir.path() : dir.filePath(QStringLiteral("absent.json"));
        Error error;
        QVERIFY(!OnePuxExportData::loadWithFileURL(path, &error));
        QCOMPARE(error.domain(), FileReadingErrorDomain);
        QCOMPARE(error.userInfo().value(QStringLiteral("path")).toString(), path);
        QVERIFY(!error.failureReason().isEmpty());
    }

    void textThatIsNotJsonIsCorruptData_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("cut short") << QByteArray(R"({"accounts": [)");
        QTest::newRow("words") << QByteArray("accounts");
        QTest::newRow("trailing text") << QByteArray(R"({"accounts": []} more)");
        QTest::newRow("invalid UTF-8") << QByteArray("{\"accounts\": [], \"x\": \"\xff\xfe\"}");
        QTest::newRow("number beyond double") << QByteArray(R"({"accounts": [], "x": 1e400})");
        QTest::newRow("single quotes") << QByteArray("{'accounts': []}");
        QTest::newRow("trailing comma") << QByteArray(R"({"accounts": [],})");
        QTest::newRow("leading zero") << QByteArray(R"({"accounts": [], "x": 01})");
        QTest::newRow("bare fraction") << QByteArray(R"({"accounts": [], "x": .5})");
        QTest::newRow("plus sign") << QByteArray(R"({"accounts": [], "x": +1})");
        QTest::newRow("NaN") << QByteArray(R"({"accounts": [], "x": NaN})");
        // C++ turns \t into a real tab byte here, which JSON forbids unescaped inside a string. A
        // raw literal would send the legal escape instead.
        QTest::newRow("control character in a string") << QByteArray("{\"accounts\": [], \"x\": \"a\tb\"}");
        QTest::newRow("unknown escape") << QByteArray("{\"accounts\": [], \"x\": \"\\q\"}");
        QTest::newRow("unpaired surrogate") << QByteArray("{\"accounts\": [], \"x\": \"\\ud800\"}");
        // The 200000 brackets are correctly paired, so depth alone makes this row fail. Recursion
        // without a limit could exhaust the stack before any error is reported.
        QTest::newRow("deep nesting in an ignored key")
            << QByteArray(R"({"accounts": [], "x": )" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}");
    }
    void textThatIsNotJsonIsCorruptData() {
        QFETCH(QByteArray, text);
        JsonFixture fixture("{}");
        Error error;
        QVERIFY(!OnePuxExportData::loadWithFileURL(fixture.write(text), &error));
        compareDecodingError(error, JsonDecodingErrorCode::dataCorrupted, QString());
    }

    void everyCutOfAValidFileFailsCleanly() {
        JsonFixture fixture(onePuxOneItemDocument);
        const QByteArray text = fixture.text();
        // Runs over the proper prefixes, from 0 bytes to size() - 1. This needs
        // onePuxOneItemDocument to end in its closing brace: with a newline after it, the last cut
        // would still be complete JSON.
        for (qsizetype size = 0; size < text.size(); ++size) {
            Error error;
            QVERIFY2(!OnePuxExportData::loadWithFileURL(fixture.write(text.left(size)), &error),
                     qPrintable(QString::number(size)));
            QCOMPARE(error.domain(), JSONDecodingErrorDomain);
        }
    }

    void rootThatIsNotAnObjectIsATypeMismatch_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("array") << QByteArray(R"([{"accounts": []}])");
        QTest::newRow("number") << QByteArray("5");
        QTest::newRow("null") << QByteArray(" null ");
    }
    // These texts are valid JSON, so the code is typeMismatch and no longer dataCorrupted. The
    // empty path means the root itself, and a null root counts as a wrong type, not as
    // valueNotFound.
    void rootThatIsNotAnObjectIsATypeMismatch() {
        QFETCH(QByteArray, text);
        JsonFixture fixture("{}");
        Error error;
        QVERIFY(!OnePuxExportData::loadWithFileURL(fixture.write(text), &error));
        compareDecodingError(error, JsonDecodingErrorCode::typeMismatch, QString());
    }

    void stringsAndKeysReadAsWritten() {
        JsonFixture fixture(onePuxOneItemDocument);
        const QByteArray title = "\"\\u00e9t\\u00E9 \\ud83d\\ude00 \\\"q\\\" \\\\ \\/ \\n\"";
        // The replace puts an accounts key with the value 1 in front of the real one, so the load
        // succeeds only if the last duplicate wins. It relies on the exact spelling {"accounts" in
        // the fixture text; with other spacing nothing is replaced and duplicates go untested.
        const QByteArray text = fixture.withMember(itemPath + "/overview", "title", title)
                                    .replace(R"({"accounts")", R"({"accounts": 1, "accounts")");
        Error error;
        // The bytes ef bb bf are a UTF-8 byte order mark, which the loader has to skip before the
        // first brace.
        const auto data = OnePuxExportData::loadWithFileURL(fixture.write("\xef\xbb\xbf" + text), &error);
        QVERIFY2(data, qPrintable(error.toString()));
        QCOMPARE(data->accounts()[0].vaults()[0].items()[0].overview().title(),
                 QString::fromUtf8("\u00e9t\u00e9 \U0001F600 \"q\" \\ / \n"));
    }

    void integersAreExactSigned64BitNumbers_data() {
        QTest::addColumn<QByteArray>("rawValue");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<qint64>("expected");
        // The qint64 casts are needed because QtTest checks each value against the type of its
        // column, and a plain int would not match.
        QTest::newRow("plain") << QByteArray("1700000000") << true << qint64(1700000000);
        QTest::newRow("negative") << QByteArray("-3") << true << qint64(-3);
        QTest::newRow("largest") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
        QTest::newRow("whole with a fraction part") << QByteArray("12.0") << true << qint64(12);
        QTest::newRow("whole with an exponent") << QByteArray("1e3") << true << qint64(1000);
        QTest::newRow("one past the largest") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("one below the smallest") << QByteArray("-9223372036854775809") << false << qint64(0);
        QTest::newRow("huge") << QByteArray("123456789012345678901234567890") << false << qint64(0);
        // A detour through double would round this to 9223372036854775808, one past the range, so
        // the digits have to be handled exactly.
        QTest::newRow("largest with a fraction part")
            << QByteArray("9223372036854775807.000") << true << std::numeric_limits<qint64>::max();
        QTest::newRow("whole with a fraction and an exponent") << QByteArray("12.5e1") << true << qint64(125);
        QTest::newRow("zero with an exponent") << QByteArray("-0.0e99999999999") << true << qint64(0);
        QTest::newRow("fraction too small for a double") << QByteArray("1.00000000000000001") << false << qint64(0);
        QTest::newRow("exponent beyond 64 bits") << QByteArray("1e19") << false << qint64(0);
        // The exponent itself does not fit in 64 bits, so reading it must cope with overflow and
        // still find a number that is not whole.
        QTest::newRow("vanishing exponent") << QByteArray("1e-99999999999999999999") << false << qint64(0);
        QTest::newRow("fraction") << QByteArray("1.5") << false << qint64(0);
        QTest::newRow("tiny fraction") << QByteArray("1e-300") << false << qint64(0);
        QTest::newRow("text of a number") << QByteArray("\"12\"") << false << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << false << qint64(0);
    }
    void integersAreExactSigned64BitNumbers() {
        QFETCH(QByteArray, rawValue);
        QFETCH(bool, loads);
        QFETCH(qint64, expected);
        JsonFixture fixture(onePuxOneItemDocument);
        Error error;
        const auto data = OnePuxExportData::loadWithFileURL(
            fixture.write(fixture.withMember(itemPath, "createdAt", rawValue)), &error);
        if (!loads) {
            QVERIFY(!data);
            compareDecodingError(error, JsonDecodingErrorCode::typeMismatch,
                                 QStringLiteral("accounts[0].vaults[0].items[0].createdAt"));
            return;
        }
        QVERIFY2(data, qPrintable(error.toString()));
        QCOMPARE(data->accounts()[0].vaults()[0].items()[0].createdAt(), expected);
    }

    void errorsNameTheKeyButNeverTheValue() {
        JsonFixture fixture(onePuxOneItemDocument);
        Error error;
        // An object in place of the title forces a type mismatch at a known path. Its key and its
        // value are both content of the export, so neither may reach the message.
        const QByteArray text = fixture.withMember(itemPath + "/overview", "title", R"({"password": "hunter2"})");
        QVERIFY(!OnePuxExportData::loadWithFileURL(fixture.write(text), &error));
        QVERIFY(error.toString().contains(QStringLiteral("accounts[0].vaults[0].items[0].overview.title")));
        QVERIFY(!error.toString().contains(QStringLiteral("hunter2")));
        QVERIFY(!error.toString().contains(QStringLiteral("password")));
    }

    void loaderWithoutAPlaceForTheErrorStillFails() {
        JsonFixture fixture(onePuxOneItemDocument);
        // With the error argument left out, the loader must not write through it. The text {} is
        // refused for its missing accounts, and the second load shows that a good file still loads
        // when called the same way.
        QVERIFY(!OnePuxExportData::loadWithFileURL(fixture.write("{}")));
        QVERIFY(OnePuxExportData::loadWithFileURL(fixture.write(fixture.text())));
    }
};

int runJsonReadingTests(int argc, char** argv) {
    TestJsonReading tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_jsonreading.moc"
