#pragma once

#include <QString>

class JsonObjectReader;

// A phone number of a Dashlane export (an element of "PHONE"); its first two keys hold a
// blank before the digit.
class DashlanePhoneNumber {
public:
    static DashlanePhoneNumber fromJson(const JsonObjectReader& in);

    const QString& nameOne() const { return m_nameOne; }
    const QString& nameTwo() const { return m_nameTwo; }
    const QString& number() const { return m_number; }
    const QString& type() const { return m_type; }

private:
    DashlanePhoneNumber() = default;

    QString m_nameOne;
    QString m_nameTwo;
    QString m_number;
    QString m_type;
};
