/*
 * Parses a Base32 secret or an otpauth address and computes time-based codes from it. fromValue is
 * the way in: it hands an address to fromAddress, which passes the secret parameter back to
 * fromValue for decoding and then applies the optional parameters. codeAt turns an instant into a
 * counter and codeForCounter turns that into digits, relying on the ranges checked while parsing.
 */
#include "platform/datamodel/DMOneTimePassword.h"

#include "platform/foundation/SecureBytes.h"

#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUrlQuery>

DMOneTimePassword::~DMOneTimePassword() {
    wipeBytes(m_secret);
}

// Gathers five bits per character and emits a byte once eight are there; bits left at the end are
// dropped. For MZXW the values 12, 25, 23 and 22 give 20 bits, so 0x66 and 0x6f come out and 4
// bits are dropped. Text made only of separators gives an empty array, not none, so fromValue
// tests for both.
std::optional<QByteArray> DMOneTimePassword::decodeBase32(const QString& text) {
    QByteArray out;
    quint64 buffer = 0;
    int bits = 0;
    for (QChar qc : text) {
        const char16_t c = qc.toUpper().unicode();
        int value;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A';
        else if (c >= u'2' && c <= u'7')
            value = c - u'2' + 26;
        else if (c == u' ' || c == u'-' || c == u'=' || c == u'\t')
            continue;
        else {
            wipeBytes(out);
            return std::nullopt;
        }
        buffer = (buffer << 5) | quint64(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    buffer = 0;
    return out;
}

std::optional<DMOneTimePassword> DMOneTimePassword::fromValue(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.startsWith(QStringLiteral("otpauth:"), Qt::CaseInsensitive))
        return fromAddress(trimmed);
    std::optional<QByteArray> secret = decodeBase32(trimmed);
    if (!secret || secret->isEmpty())
        return std::nullopt;
    DMOneTimePassword otp;
    otp.m_secret = *secret;
    wipeBytes(*secret);
    return otp;
}

std::optional<DMOneTimePassword> DMOneTimePassword::fromAddress(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QStringLiteral("otpauth"), Qt::CaseInsensitive) != 0 ||
        url.host().compare(QStringLiteral("totp"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QUrlQuery query(url);
    std::optional<DMOneTimePassword> otp = fromValue(query.queryItemValue(QStringLiteral("secret")));
    if (!otp)
        return std::nullopt;
    const QString algorithm = query.queryItemValue(QStringLiteral("algorithm")).toUpper();
    if (algorithm == QLatin1String("SHA256"))
        otp->m_algorithm = QCryptographicHash::Sha256;
    else if (algorithm == QLatin1String("SHA512"))
        otp->m_algorithm = QCryptographicHash::Sha512;
    else if (!algorithm.isEmpty() && algorithm != QLatin1String("SHA1"))
        return std::nullopt;
    if (query.hasQueryItem(QStringLiteral("digits"))) {
        bool ok = false;
        const int digits = query.queryItemValue(QStringLiteral("digits")).toInt(&ok);
        // With more than 9 digits the modulus in codeForCounter would overflow its 32 bits.
        if (!ok || digits < 6 || digits > 8)
            return std::nullopt;
        otp->m_digits = digits;
    }
    if (query.hasQueryItem(QStringLiteral("period"))) {
        bool ok = false;
        const int period = query.queryItemValue(QStringLiteral("period")).toInt(&ok);
        // codeAt divides by the period and secondsRemaining takes a remainder by it, so zero must
        // not get through.
        if (!ok || period <= 0)
            return std::nullopt;
        otp->m_period = period;
    }
    return otp;
}

QString DMOneTimePassword::codeForCounter(quint64 counter) const {
    QByteArray message(8, '\0');
    // Stores the counter big-endian, from the last byte backwards: counter 1 becomes seven zero
    // bytes and a 1.
    for (int i = 7; i >= 0; --i) {
        message[i] = char(counter & 0xff);
        counter >>= 8;
    }
    QByteArray mac = QMessageAuthenticationCode::hash(message, m_secret, m_algorithm);
    // The low four bits of the last byte pick where four bytes are read: 0x5a gives offset 10, so
    // bytes 10 to 13. The greatest offset, 15, ends at byte 18, within even the 20 bytes of SHA1.
    // Masking the top bit leaves a 31-bit number.
    const int offset = mac.at(mac.size() - 1) & 0x0f;
    const quint32 binary = (quint32(quint8(mac.at(offset)) & 0x7f) << 24) |
                           (quint32(quint8(mac.at(offset + 1))) << 16) | (quint32(quint8(mac.at(offset + 2))) << 8) |
                           quint32(quint8(mac.at(offset + 3)));
    wipeBytes(mac);
    quint32 modulus = 1;
    for (int i = 0; i < m_digits; ++i)
        modulus *= 10;
    // Keeps leading zeros: 1234000042 with 6 digits leaves 42, shown as 000042.
    return QStringLiteral("%1").arg(binary % modulus, m_digits, 10, QLatin1Char('0'));
}

QString DMOneTimePassword::codeAt(const QDateTime& instant) const {
    const qint64 seconds = instant.toSecsSinceEpoch();
    return codeForCounter(quint64(seconds < 0 ? 0 : seconds) / quint64(m_period));
}

// Runs from the full period down to 1, never 0: with a period of 30, second 59 gives 1 and second
// 60 gives 30. Instants before the epoch count as 0, as in codeAt.
int DMOneTimePassword::secondsRemaining(const QDateTime& instant) const {
    const qint64 seconds = instant.toSecsSinceEpoch();
    return m_period - int((seconds < 0 ? 0 : seconds) % m_period);
}
