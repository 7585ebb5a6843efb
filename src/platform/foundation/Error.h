#pragma once

#include <QString>
#include <QVariantMap>

// An error value as the rest of the system passes it around: a domain, an integer code,
// a user-facing description, an optional reason and free-form details. A default-made
// Error means "no error".
class Error {
public:
    Error() = default;
    Error(QString domain, int code, QString localizedDescription, QString failureReason = {},
          QVariantMap userInfo = {});

    QString domain() const { return m_domain; }
    int code() const { return m_code; }
    QString localizedDescription() const { return m_localizedDescription; }
    QString failureReason() const { return m_failureReason; }
    QVariantMap userInfo() const { return m_userInfo; }

    void setFailureReason(const QString& reason) { m_failureReason = reason; }
    void setUserInfoValue(const QString& key, const QVariant& value) { m_userInfo.insert(key, value); }

    bool isError() const { return !m_domain.isEmpty(); }
    explicit operator bool() const { return isError(); }

    // "domain (code): description[: reason]" for logs and test messages. Never holds secrets.
    QString toString() const;

    bool operator==(const Error& other) const;

    // Stores `error` in `*out` when `out` is not null; returns false so callers can write
    // `return Error::set(out, Error(...));`.
    static bool set(Error* out, const Error& error);

private:
    QString m_domain;
    int m_code = 0;
    QString m_localizedDescription;
    QString m_failureReason;
    QVariantMap m_userInfo;
};

Q_DECLARE_METATYPE(Error)
