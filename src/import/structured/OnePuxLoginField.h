#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// One field of an item's login form (an element of the details' "loginFields").
class OnePuxLoginField {
public:
    static OnePuxLoginField fromJson(const JsonObjectReader& in);

    const QString& value() const { return m_value; }
    const std::optional<QString>& name() const { return m_name; }
    const QString& fieldType() const { return m_fieldType; }
    const std::optional<QString>& designation() const { return m_designation; }

private:
    OnePuxLoginField() = default;

    QString m_value;
    std::optional<QString> m_name;
    QString m_fieldType;
    std::optional<QString> m_designation;
};
