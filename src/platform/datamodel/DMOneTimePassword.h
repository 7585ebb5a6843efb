#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QString>
#include <optional>

// Time-based one-time passwords over HMAC-based ones: a Base32 secret (spaces, dashes and
// case ignored) or an otpauth://totp/ address with its secret, algorithm (SHA1, SHA256,
// SHA512), digits (6 to 8) and period. Defaults: SHA1, 6 digits, 30 seconds, T0 = 0.
class DMOneTimePassword {
public:
    // None when the value holds no usable secret.
    static std::optional<DMOneTimePassword> fromValue(const QString& value);

    // The code for the period that holds `instant`.
    QString codeAt(const QDateTime& instant) const;
    QString codeForCounter(quint64 counter) const;
    // Seconds left in the period that holds `instant`.
    int secondsRemaining(const QDateTime& instant) const;

    int digits() const { return m_digits; }
    int period() const { return m_period; }
    QCryptographicHash::Algorithm algorithm() const { return m_algorithm; }

    // RFC 4648 Base32 without padding requirements; none on a foreign character.
    static std::optional<QByteArray> decodeBase32(const QString& text);

    ~DMOneTimePassword();
    DMOneTimePassword(const DMOneTimePassword& other) = default;
    DMOneTimePassword& operator=(const DMOneTimePassword& other) = default;

private:
    DMOneTimePassword() = default;
    static std::optional<DMOneTimePassword> fromAddress(const QString& address);

    QByteArray m_secret;
    QCryptographicHash::Algorithm m_algorithm = QCryptographicHash::Sha1;
    int m_digits = 6;
    int m_period = 30;
};
