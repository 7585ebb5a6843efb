#pragma once

#include <QString>

#include <exception>

// What a failed export reports to its delegate: a name that tells the kind of export and
// a human-readable reason, which the main window shows in an alert.
class ExportException : public std::exception {
public:
    static inline const QString ExportFailed = QStringLiteral("ExportFailed");
    static inline const QString PlainTextExportFailed = QStringLiteral("OLPlainTextExportedException");
    static inline const QString ImageExportFailed = QStringLiteral("ImageExportFailed");

    ExportException(QString name, QString reason);

    QString name() const { return m_name; }
    QString reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_name;
    QString m_reason;
    QByteArray m_what;
};
