/*
 * Holds one decoded driver's licence: five texts that fromJson() requires and four that may be
 * none.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// A driver's licence of a Dashlane export (an element of "DRIVERLICENCE").
class DashlaneDriversLicense {
public:
    static DashlaneDriversLicense fromJson(const JsonObjectReader& in);

    const QString& dateOfBirth() const { return m_dateOfBirth; }
    const QString& deliveryDate() const { return m_deliveryDate; }
    const QString& expireDate() const { return m_expireDate; }
    const std::optional<QString>& fullName() const { return m_fullName; }
    const std::optional<QString>& linkedIdentity() const { return m_linkedIdentity; }
    const QString& number() const { return m_number; }
    const std::optional<QString>& personalNote() const { return m_personalNote; }
    const std::optional<QString>& sex() const { return m_sex; }
    const QString& state() const { return m_state; }

private:
    DashlaneDriversLicense() = default;

    // The three dates stay as the text of the file; nothing here parses or checks them, so a
    // caller that needs a real date has to convert it.
    QString m_dateOfBirth;
    QString m_deliveryDate;
    QString m_expireDate;
    std::optional<QString> m_fullName;
    // Plain text; no link to a DashlaneIdentity object is made here.
    std::optional<QString> m_linkedIdentity;
    QString m_number;
    std::optional<QString> m_personalNote;
    std::optional<QString> m_sex;
    QString m_state;
};
