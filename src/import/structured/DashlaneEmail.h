#pragma once

#include <QString>

class JsonObjectReader;

// A personal e-mail address of a Dashlane export (an element of "EMAIL").
class DashlaneEmail {
public:
    static DashlaneEmail fromJson(const JsonObjectReader& in);

    const QString& email() const { return m_email; }

private:
    DashlaneEmail() = default;

    QString m_email;
};
