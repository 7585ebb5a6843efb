#pragma once

#include <QString>

class JsonObjectReader;

// The "email" kind of a section field value.
class OnePuxEmailValue {
public:
    static OnePuxEmailValue fromJson(const JsonObjectReader& in);

    const QString& emailAddress() const { return m_emailAddress; }

private:
    OnePuxEmailValue() = default;

    QString m_emailAddress;
};
