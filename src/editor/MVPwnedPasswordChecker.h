#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Looks a password up in a public breached-password service by its range query
// (k-anonymity): only the first five hexadecimal digits of the password's SHA-1 leave the
// machine, as GET <base>/range/<prefix>; the service answers with every known suffix of that
// range as "SUFFIX:COUNT" lines, and the match is made here. The base address is the user
// default `MVPwnedPasswordsRangeAddressKey` (HTTPS; plain HTTP only on loopback in test mode);
// certificates are verified and a request gives up after `TimeoutMs`.
class MVPwnedPasswordChecker : public QObject {
    Q_OBJECT
public:
    static inline const QString AddressKey = QStringLiteral("MVPwnedPasswordsRangeAddressKey");
    static inline const QString DefaultAddress = QStringLiteral("https://api.pwnedpasswords.com");
    static constexpr int TimeoutMs = 8000;
    // A range answer is a few dozen kilobytes; anything far larger is not one.
    static constexpr qint64 MaximumAnswerSize = 4 * 1024 * 1024;

    struct Result {
        enum Status { Breached, NotBreached, Unreachable, BadAnswer };
        Status status = Unreachable;
        // How often the password was seen in breaches (Breached only).
        qint64 count = 0;
    };

    explicit MVPwnedPasswordChecker(QObject* parent = nullptr);
    ~MVPwnedPasswordChecker() override;

    // Answers on this object's thread, once, unless the checker goes away first.
    void check(const QString& password, std::function<void(Result)> completion);

    // The SHA-1 of the password's UTF-8 bytes in upper-case hexadecimal.
    static QByteArray hashOf(const QString& password);
    // The count of `suffix` in a range answer: 0 when it is not listed (or listed as padding),
    // none when the answer is not a range answer.
    static std::optional<qint64> countInRangeAnswer(const QByteArray& answer, const QByteArray& suffix);
    // The address asked for a hash's range, or an invalid one when the base is not allowed.
    static QUrl rangeAddress(const QString& base, const QByteArray& hash);

private:
    QNetworkAccessManager* m_network;
};
