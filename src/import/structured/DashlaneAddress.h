/*
 * Holds one decoded address as seven plain texts that fromJson() fills and the accessors only
 * read.
 */
#pragma once

#include <QString>

// Used only by reference here, so a declaration is enough and the header needs no JSON code.
class JsonObjectReader;

// A postal address of a Dashlane export (an element of "ADDRESS").
class DashlaneAddress {
public:
    static DashlaneAddress fromJson(const JsonObjectReader& in);

    const QString& addressFull() const { return m_addressFull; }
    const QString& addressName() const { return m_addressName; }
    const QString& city() const { return m_city; }
    const QString& country() const { return m_country; }
    const QString& receiver() const { return m_receiver; }
    const QString& state() const { return m_state; }
    const QString& zipcode() const { return m_zipcode; }

private:
    // Private, so outside code gets a newly filled address only through fromJson().
    DashlaneAddress() = default;

    QString m_addressFull;
    QString m_addressName;
    QString m_city;
    QString m_country;
    QString m_receiver;
    QString m_state;
    QString m_zipcode;
};
