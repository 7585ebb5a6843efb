/*
 * Checks PropertyList in both directions between QVariant values and property-list XML, as
 * documents, files and one-line fragments. everyType() supplies a map that is written and read
 * back, and half of its XML serves as truncated input. The error tests feed tables of bad
 * documents and bad values and expect an invalid or empty result together with an Error that gives
 * domain, code and reason. A refused value is refused as a whole: no partial XML comes back and a
 * file already on disk stays as it was.
 */
#include "FoundationTests.h"

#include "platform/foundation/PropertyList.h"

#include <QtTest>

#include <cmath>

namespace {
QByteArray document(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

QVariantMap everyType() {
    QByteArray bytes;
    // 300 bytes run through all 256 values and then repeat 0 to 43, zero bytes included.
    for (int i = 0; i < 300; ++i)
        bytes.append(char(i));
    // Picks values that are easily changed on the way. The CR LF must be escaped, since XML
    // parsers turn a bare one into LF. The extreme integers are the lowest signed and highest
    // unsigned 64-bit values; the first is written as a subtraction because its digits without the
    // sign do not fit a long long. 2.0 must not come back as an integer, and the second date has
    // milliseconds to keep. NaN is left out because it does not equal itself.
    return {
        {QStringLiteral("string"), QStringLiteral("a <b> & \"c\"\r\nline two\t\u00e9\u4e2d")},
        {QStringLiteral("empty string"), QString()},
        {QStringLiteral("integer"), 42LL},
        {QStringLiteral("negative"), -9223372036854775807LL - 1},
        {QStringLiteral("unsigned"), QVariant::fromValue(18446744073709551615ULL)},
        {QStringLiteral("real"), 3.141592653589793},
        {QStringLiteral("whole real"), 2.0},
        {QStringLiteral("infinity"), -INFINITY},
        {QStringLiteral("true"), true},
        {QStringLiteral("false"), false},
        {QStringLiteral("date"), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("date with ms"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 250), Qt::UTC)},
        {QStringLiteral("data"), bytes},
        {QStringLiteral("empty data"), QByteArray()},
        {QStringLiteral("empty dict"), QVariantMap()},
        {QStringLiteral("empty array"), QVariantList()},
        {QStringLiteral("nested"),
         QVariantList{QVariantMap{{QStringLiteral("deeper"), QVariantList{1LL, QVariantList{QStringLiteral("x")}}}},
                      QByteArray("abc")}},
    };
}
} // namespace

class TestPropertyList : public QObject {
    Q_OBJECT
private slots:
    void roundTripsEveryType() {
        const QVariantMap original = everyType();
        Error error;
        const QByteArray xml = PropertyList::write(original, &error);
        QVERIFY2(!error, qPrintable(error.toString()));
        QVERIFY(xml.contains("<!DOCTYPE plist"));
        const QVariant back = PropertyList::read(xml, &error);
        QVERIFY2(!error, qPrintable(error.toString()));
        QCOMPARE(back.typeId(), int(QMetaType::QVariantMap));
        const QVariantMap map = back.toMap();
        QCOMPARE(map.keys(), original.keys());
        for (auto it = original.begin(); it != original.end(); ++it)
            QVERIFY2(map.value(it.key()) == it.value(), qPrintable(it.key()));
        // QVariant's comparison converts between number types, so 2.0 would equal an integer 2.
        // The stored types are therefore checked on their own.
        QCOMPARE(map.value(QStringLiteral("integer")).typeId(), int(QMetaType::LongLong));
        QCOMPARE(map.value(QStringLiteral("whole real")).typeId(), int(QMetaType::Double));
        QCOMPARE(map.value(QStringLiteral("date")).toDateTime().timeSpec(), Qt::UTC);
    }

    void readsHandWrittenDocuments() {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                               "<!-- settings -->\n<plist version=\"1.0\"><dict>\n"
                               "  <key>hex</key> <integer> 0x1F </integer>\n"
                               "  <key>cdata</key><string><![CDATA[<raw>]]> &amp; more</string>\n"
                               "  <key>nan</key><real>nan</real>\n"
                               "  <key>zoned</key><date>2020-06-01T12:00:00+02:00</date>\n"
                               "  <key>data</key><data>\n\tSGVs\n\tbG8=\n</data>\n"
                               "  <!-- a comment between entries --><key>empty</key><array/>\n"
                               "</dict></plist>";
        Error error;
        const QVariantMap map = PropertyList::read(xml, &error).toMap();
        QVERIFY2(!error, qPrintable(error.toString()));
        // 0x1F is 1 * 16 + 15 = 31, with the spaces around it ignored.
        QCOMPARE(map.value(QStringLiteral("hex")), QVariant(31LL));
        QCOMPARE(map.value(QStringLiteral("cdata")).toString(), QStringLiteral("<raw> & more"));
        // NaN compares unequal to everything, itself included, so it needs isnan().
        QVERIFY(std::isnan(map.value(QStringLiteral("nan")).toDouble()));
        // 12:00 at two hours ahead of UTC is 10:00 UTC.
        QCOMPARE(map.value(QStringLiteral("zoned")).toDateTime(), QDateTime(QDate(2020, 6, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(map.value(QStringLiteral("data")).toByteArray(), QByteArray("Hello"));
        QCOMPARE(map.value(QStringLiteral("empty")), QVariant(QVariantList()));
    }

    void malformedInputGivesAClearError_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("line"); // 0: not checked
        const int read = PropertyList::ReadError;
        const int unsupported = PropertyList::UnsupportedValue;
        const QByteArray good = PropertyList::write(everyType());
        QTest::newRow("truncated") << good.left(good.size() / 2) << read << "end of document" << 0;
        QTest::newRow("empty input") << QByteArray() << read << "" << 0;
        QTest::newRow("wrong root") << QByteArray("<dict><key>a</key><true/></dict>") << read << "<dict>, not <plist>"
                                    << 1;
        QTest::newRow("bad integer") << document("<dict>\n<key>n</key>\n<integer>12x</integer></dict>") << read
                                     << "bad integer \"12x\"" << 5;
        QTest::newRow("empty integer") << document("<integer/>") << read << "bad integer" << 3;
        QTest::newRow("integer out of range")
            << document("<integer>-9223372036854775809</integer>") << read << "bad integer" << 3;
        QTest::newRow("bad real") << document("<real>1,5</real>") << read << "bad real" << 3;
        // The XML is well formed and just the element type is unknown, which is reported as
        // UnsupportedValue instead of ReadError. The binary row further down gets the same code.
        QTest::newRow("unknown tag") << document("<array>\n<uid>1</uid></array>") << unsupported
                                     << "unknown element <uid>" << 4;
        QTest::newRow("date without zone") << document("<date>2020-01-01T00:00:00</date>") << read << "bad date" << 3;
        QTest::newRow("bad base64") << document("<data>*not base64*</data>") << read << "Base64" << 3;
        QTest::newRow("key outside dict") << document("<array><key>a</key></array>") << read << "outside" << 3;
        QTest::newRow("value without key")
            << document("<dict><string>a</string></dict>") << read << "expected <key>" << 3;
        QTest::newRow("key without value")
            << document("<dict><key>a</key></dict>") << read << "key \"a\" has no value" << 0;
        QTest::newRow("two values") << document("<true/><false/>") << read << "more than one value" << 0;
        QTest::newRow("no value") << document("") << read << "holds no value" << 0;
        QTest::newRow("text in array") << document("<array>loose</array>") << read << "unexpected text" << 0;
        QTest::newRow("element in string") << document("<string>a<b/></string>") << read << "" << 0;
        QTest::newRow("content in true") << document("<true>yes</true>") << read << "must be empty" << 3;
        QTest::newRow("garbage after root") << document("<true/>") + "<plist/>" << read << "" << 0;
        QTest::newRow("binary") << QByteArray("bplist00\xd1\x01\x02") << unsupported << "binary" << 0;
        // 600 nested arrays are well-formed XML; the reader has to stop at a depth limit below
        // that and report it.
        QTest::newRow("nested too deep") << document(QByteArray("<array>").repeated(600) +
                                                     QByteArray("</array>").repeated(600))
                                         << read << "nested" << 0;
    }

    void malformedInputGivesAClearError() {
        QFETCH(QByteArray, xml);
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(int, line);
        Error error;
        const QVariant value = PropertyList::read(xml, &error);
        QVERIFY(!value.isValid());
        QCOMPARE(error.domain(), PropertyList::ErrorDomain);
        QCOMPARE(error.code(), code);
        QVERIFY(!error.localizedDescription().isEmpty());
        QVERIFY2(!error.failureReason().isEmpty(), qPrintable(error.toString()));
        // Looks for a fragment of the reason, so the wording around it may change without breaking
        // the rows.
        QVERIFY2(error.failureReason().contains(reason), qPrintable(error.toString()));
        if (line)
            QCOMPARE(error.userInfo().value(QStringLiteral("line")).toInt(), line);
    }

    void unwritableValuesAreRefusedWhole_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("empty value") << QVariant() << int(PropertyList::UnsupportedValue);
        // The first entry is fine; the bad one beside it must still make the whole write fail.
        QTest::newRow("nested address") << QVariant(QVariantMap{{QStringLiteral("ok"), 1},
                                                                {QStringLiteral("url"), QUrl("https://a.example")}})
                                        << int(PropertyList::UnsupportedValue);
        QTest::newRow("invalid date") << QVariant(QVariantList{QDateTime()}) << int(PropertyList::UnsupportedValue);
        // U+0007 is not allowed in XML 1.0, not even escaped. A string is a supported type, so the
        // code is WriteError, not UnsupportedValue.
        QTest::newRow("control character") << QVariant(QStringLiteral("bell\u0007")) << int(PropertyList::WriteError);
    }

    void unwritableValuesAreRefusedWhole() {
        QFETCH(QVariant, value);
        QFETCH(int, code);
        Error error;
        QVERIFY(PropertyList::write(value, &error).isEmpty());
        QCOMPARE(error.domain(), PropertyList::ErrorDomain);
        QCOMPARE(error.code(), code);
        QVERIFY(!error.failureReason().isEmpty());
        // Fragments refuse the same values, and with no Error passed the empty result is the sign
        // of failure.
        QVERIFY(PropertyList::writeFragment(value).isEmpty());
    }

    void filesAreReplacedWholeOrNotAtAll() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Properties.plist"));
        const QVariantMap original{{QStringLiteral("version"), 31LL}};
        Error error;
        QVERIFY(PropertyList::writeFile(path, original, &error));
        QCOMPARE(PropertyList::readFile(path, &error), QVariant(original));

        // The map holds an invalid value, so this write fails; the file must still read back as
        // version 31, and the error names the path.
        QVERIFY(!PropertyList::writeFile(path, QVariantMap{{QStringLiteral("bad"), QVariant()}}, &error));
        QCOMPARE(error.userInfo().value(QStringLiteral("path")).toString(), path);
        QCOMPARE(PropertyList::readFile(path), QVariant(original));

        // Clears the failure of the write above, so that what follows comes from the missing file.
        error = Error();
        QVERIFY(!PropertyList::readFile(dir.filePath(QStringLiteral("missing.plist")), &error).isValid());
        QCOMPARE(error.code(), int(PropertyList::ReadError));
        QVERIFY(error.userInfo().contains(QStringLiteral("path")));
        // The folder does not exist and is not created for the caller. error still holds ReadError
        // from the read above, so finding WriteError shows that it was overwritten.
        QVERIFY(!PropertyList::writeFile(dir.filePath(QStringLiteral("no/such/folder.plist")), original, &error));
        QCOMPARE(error.code(), int(PropertyList::WriteError));
    }

    void fragmentsAreOneLine() {
        // 200 bytes make 268 Base64 characters, a long text that must also stay on one line.
        const QVariant value = QVariantMap{{QStringLiteral("a"), QVariantList{true, QByteArray(200, 'x')}}};
        const QString fragment = PropertyList::writeFragment(value);
        QVERIFY(!fragment.contains(u'\n'));
        QVERIFY(fragment.startsWith(QStringLiteral("<dict>")));
        QCOMPARE(PropertyList::readFragment(fragment), value);
    }
};

int runPropertyListTests(int argc, char** argv) {
    TestPropertyList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_propertylist.moc"
