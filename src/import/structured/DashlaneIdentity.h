/*
 * Holds one decoded identity, whose texts are set by fromJson() and then read through const
 * accessors.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// An identity of a Dashlane export (an element of "IDENTITY").
class DashlaneIdentity {
public:
    static DashlaneIdentity fromJson(const JsonObjectReader& in);

    const QString& dateOfBirth() const { return m_dateOfBirth; }
    const std::optional<QString>& dateOfBirthArea() const { return m_dateOfBirthArea; }
    const std::optional<QString>& fullName() const { return m_fullName; }
    const QString& placeOfBirth() const { return m_placeOfBirth; }
    const QString& pseudo() const { return m_pseudo; }

private:
    DashlaneIdentity() = default;

    // Kept as the text of the file, not parsed as a date.
    QString m_dateOfBirth;
    // A text of its own beside the date; none when the export has no such key or null there.
    std::optional<QString> m_dateOfBirthArea;
    std::optional<QString> m_fullName;
    QString m_placeOfBirth;
    QString m_pseudo;
};
