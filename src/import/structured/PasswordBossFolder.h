#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// A folder of a Password Boss export; "parent" names the parent folder's "id".
class PasswordBossFolder {
public:
    static PasswordBossFolder fromJson(const JsonObjectReader& in);

    const QString& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    const std::optional<QString>& parent() const { return m_parent; }

private:
    PasswordBossFolder() = default;

    QString m_identifier;
    QString m_name;
    std::optional<QString> m_parent;
};
