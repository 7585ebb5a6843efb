/*
 * Checks one-time codes at fixed moments, so results never depend on the clock. Two tests are
 * table-driven: a data slot fills rows of secrets or addresses with expected codes, and the slot
 * of the same name runs once for each row. The RFC rows and the period test parse with
 * DMOneTimePassword::fromValue and ask the result for codes, while the values rows go through a
 * DMField, as a stored value would.
 */
#include "tst_onetimepassword.h"

#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMOneTimePassword.h"

#include <QTest>

namespace {
// The RFC 6238 seeds: "12345678901234567890" repeated to the hash's key length, in Base32.
const QString kSha1 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
// 32 bytes are 256 bits, which take 52 Base32 characters at 5 bits each. The last character is
// partly filler, and the usual padding is left off.
const QString kSha256 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA");
const QString kSha512 = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA");

QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}
} // namespace

void TestOneTimePassword::rfcVectors_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("code");
    // No period is given, so these rows also rely on the default matching the RFC's 30-second
    // step: time 59 falls in step 59 / 30 = 1.
    const QString address = QStringLiteral("otpauth://totp/Test?secret=%1&digits=8&algorithm=%2");
    const struct {
        // 64 bits are needed because the last vector, 20000000000, does not fit in 32.
        qint64 time;
        const char *sha1, *sha256, *sha512;
    } vectors[] = {
        {59, "94287082", "46119246", "90693936"},
        {1111111109, "07081804", "68084774", "25091201"},
        {1234567890, "89005924", "91819424", "93441116"},
        {20000000000, "65353130", "77737706", "47863826"},
    };
    for (const auto& v : vectors) {
        QTest::addRow("SHA1 %lld", v.time) << address.arg(kSha1, "SHA1") << v.time << QString::fromLatin1(v.sha1);
        QTest::addRow("SHA256 %lld", v.time)
            << address.arg(kSha256, "SHA256") << v.time << QString::fromLatin1(v.sha256);
        QTest::addRow("SHA512 %lld", v.time)
            << address.arg(kSha512, "SHA512") << v.time << QString::fromLatin1(v.sha512);
    }
}

void TestOneTimePassword::rfcVectors() {
    QFETCH(QString, value);
    QFETCH(qint64, time);
    QFETCH(QString, code);
    const auto otp = DMOneTimePassword::fromValue(value);
    QVERIFY(otp);
    QCOMPARE(otp->codeAt(at(time)), code);
}

void TestOneTimePassword::values_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("code"); // at t = 59; empty: no usable secret
    // The same moment and secret give 94287082 with 8 digits; a 6-digit code is its last six
    // digits, 287082.
    QTest::newRow("plain secret, 6 digits") << kSha1 << "287082";
    QTest::newRow("spaces and case ignored") << "gezd gnbv gy3t qojq gezd gnbv gy3t qojq"
                                             << "287082";
    // 32 characters fill whole Base32 groups and need no padding, yet surplus signs are still
    // accepted.
    QTest::newRow("padding ignored") << "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ===="
                                     << "287082";
    QTest::newRow("address defaults") << "otpauth://totp/Acme:ann?secret=" + kSha1 + "&issuer=Acme"
                                      << "287082";
    QTest::newRow("not Base32") << "not a secret!"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("address without secret") << "otpauth://totp/Acme?digits=6"
                                            << "";
    QTest::newRow("hotp address") << "otpauth://hotp/Acme?secret=" + kSha1 << "";
    QTest::newRow("digits out of range") << "otpauth://totp/A?secret=" + kSha1 + "&digits=9"
                                         << "";
    QTest::newRow("unknown algorithm") << "otpauth://totp/A?secret=" + kSha1 + "&algorithm=MD5"
                                       << "";
    // The step number is time divided by period, so zero has to be refused before any code is
    // computed.
    QTest::newRow("zero period") << "otpauth://totp/A?secret=" + kSha1 + "&period=0"
                                 << "";
}

void TestOneTimePassword::values() {
    QFETCH(QString, value);
    QFETCH(QString, code);
    // The field has no type: the code comes from the value alone.
    DMField field(DMTypePtr{});
    field.setValue(value);
    const std::optional<QString> got = field.totpCodeAt(at(59));
    if (code.isEmpty())
        QVERIFY(!got);
    else
        QCOMPARE(got.value_or(QString()), code);
}

void TestOneTimePassword::periodBoundary() {
    const auto otp = DMOneTimePassword::fromValue(QStringLiteral("otpauth://totp/A?secret=%1&period=60").arg(kSha1));
    QVERIFY(otp);
    QCOMPARE(otp->period(), 60);
    // Steps are counted from the epoch: 60 and 119 both give step 1, and 120 starts step 2.
    QCOMPARE(otp->codeAt(at(119)), otp->codeAt(at(60)));
    QVERIFY(otp->codeAt(at(120)) != otp->codeAt(at(119)));
    // 119 is 59 seconds into its step, leaving 60 - 59 = 1. On a boundary the full 60 remain, not
    // 0.
    QCOMPARE(otp->secondsRemaining(at(119)), 1);
    QCOMPARE(otp->secondsRemaining(at(120)), 60);
}
