/*
 * Holds one decoded social security card in which everything but the number may be none, so a
 * caller has to test each of the other five texts before use.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// A social security card of a Dashlane export (an element of "SOCIALSECURITYSTATEMENT").
class DashlaneSocialSecurityCard {
public:
    static DashlaneSocialSecurityCard fromJson(const JsonObjectReader& in);

    const std::optional<QString>& dateOfBirth() const { return m_dateOfBirth; }
    const std::optional<QString>& linkedIdentity() const { return m_linkedIdentity; }
    const std::optional<QString>& personalNote() const { return m_personalNote; }
    const std::optional<QString>& sex() const { return m_sex; }
    const std::optional<QString>& fullName() const { return m_fullName; }
    const QString& number() const { return m_number; }

private:
    DashlaneSocialSecurityCard() = default;

    std::optional<QString> m_dateOfBirth;
    std::optional<QString> m_linkedIdentity;
    std::optional<QString> m_personalNote;
    std::optional<QString> m_sex;
    std::optional<QString> m_fullName;
    // The one plain QString: fromJson() reads it through required(), so it needs no state for an
    // absent value.
    QString m_number;
};
