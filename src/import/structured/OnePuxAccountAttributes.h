/*
 * Holds the account texts that an export may leave out, so a reader must test each one before
 * using it.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// The "attrs" of an exported account.
class OnePuxAccountAttributes {
public:
    static OnePuxAccountAttributes fromJson(const JsonObjectReader& in);

    const std::optional<QString>& accountName() const { return m_accountName; }
    const std::optional<QString>& name() const { return m_name; }
    const std::optional<QString>& avatar() const { return m_avatar; }
    const std::optional<QString>& email() const { return m_email; }
    const std::optional<QString>& uuid() const { return m_uuid; }
    const std::optional<QString>& domain() const { return m_domain; }

private:
    // OnePuxAccount's default constructor first builds an empty m_attributes, which needs the
    // private constructor below; without access, its own defaulted constructor would be deleted.
    friend class OnePuxAccount; // holds one by value
    OnePuxAccountAttributes() = default;

    std::optional<QString> m_accountName;
    std::optional<QString> m_name;
    std::optional<QString> m_avatar;
    std::optional<QString> m_email;
    std::optional<QString> m_uuid;
    std::optional<QString> m_domain;
};
