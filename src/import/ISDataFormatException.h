#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>
#include <string>

// Raised by the CSV processor and the importers for malformed import data. The reason is
// shown to the user as the failure reason of the import's error; it never holds field values.
class ISDataFormatException : public std::exception {
public:
    static inline const QString Name = QStringLiteral("Data Format Exception");

    explicit ISDataFormatException(QString reason, QVariantMap userInfo = {});
    static ISDataFormatException exceptionWithReason(const QString& reason, const QVariantMap& userInfo = {}) {
        return ISDataFormatException(reason, userInfo);
    }

    QString name() const { return Name; }
    QString reason() const { return m_reason; }
    QVariantMap userInfo() const { return m_userInfo; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_reason;
    QVariantMap m_userInfo;
    std::string m_what;
};
