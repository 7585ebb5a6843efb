#pragma once

#include <QString>

#include <exception>
#include <string>

// Raised by the records when the database refuses a read or a write. Callers catch it and
// show `reason()`; the text never holds field values.
class DataModelException : public std::exception {
public:
    DataModelException(QString name, QString reason);

    QString name() const { return m_name; }
    QString reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

    // The names used by this layer.
    static inline const QString DatabaseError = QStringLiteral("DMDatabaseException");
    static inline const QString NotFound = QStringLiteral("DMRecordNotFoundException");
    static inline const QString InvalidArgument = QStringLiteral("DMInvalidArgumentException");

private:
    QString m_name;
    QString m_reason;
    std::string m_what;
};
