#pragma once

#include <QString>

class JsonObjectReader;

// The "address" kind of a section field value. The country travels under "country".
class OnePuxPostalAddressValue {
public:
    static OnePuxPostalAddressValue fromJson(const JsonObjectReader& in);

    const QString& street() const { return m_street; }
    const QString& city() const { return m_city; }
    const QString& state() const { return m_state; }
    const QString& zip() const { return m_zip; }
    const QString& countryCode() const { return m_countryCode; }

private:
    OnePuxPostalAddressValue() = default;

    QString m_street;
    QString m_city;
    QString m_state;
    QString m_zip;
    QString m_countryCode;
};
