/*
 * Holds the descriptive texts of a vault. An instance starts out in fromJson, or in OnePuxVault,
 * which default-constructs one as a member and then assigns the decoded record over it. The
 * accessors return references into the object, so a caller must not keep one longer than the
 * object itself.
 */
#pragma once

#include <QString>
#include <optional>

class JsonObjectReader;

// The "attrs" of a vault.
class OnePuxVaultAttributes {
public:
    static OnePuxVaultAttributes fromJson(const JsonObjectReader& in);

    const std::optional<QString>& uuid() const { return m_uuid; }
    const std::optional<QString>& desc() const { return m_desc; }
    const std::optional<QString>& avatar() const { return m_avatar; }
    const std::optional<QString>& name() const { return m_name; }
    const std::optional<QString>& type() const { return m_type; }

private:
    friend class OnePuxVault; // holds one by value
    OnePuxVaultAttributes() = default;

    std::optional<QString> m_uuid;
    std::optional<QString> m_desc;
    std::optional<QString> m_avatar;
    std::optional<QString> m_name;
    std::optional<QString> m_type;
};
