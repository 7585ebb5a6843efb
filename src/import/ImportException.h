#pragma once

#include <QString>

#include <exception>
#include <string>

// A named failure of an importer that is not a format error of the file: the import
// operation reports it as an unexpected error whose failure reason is `reason()`. The reason
// never holds field values.
class ImportException : public std::exception {
public:
    ImportException(QString name, QString reason)
        : m_name(std::move(name)), m_reason(std::move(reason)), m_what(m_reason.toStdString()) {}

    QString name() const { return m_name; }
    QString reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_name;
    QString m_reason;
    std::string m_what;
};
