/*
 * Holds one decoded item as a set of optional fields. Instances start out in fromJson, the one
 * place that fills them, and have no setters. A caller has to test a field for a value before
 * using it.
 */
#pragma once

#include "import/structured/PasswordBossIdentifier.h"

#include <QString>
#include <QStringList>
#include <optional>

class JsonObjectReader;

// An item of a Password Boss export; "folder" names a folder's "id".
class PasswordBossItem {
public:
    static PasswordBossItem fromJson(const JsonObjectReader& in);

    const std::optional<QStringList>& tags() const { return m_tags; }
    const std::optional<QString>& name() const { return m_name; }
    const std::optional<PasswordBossIdentifier>& identifiers() const { return m_identifiers; }
    const std::optional<QString>& type() const { return m_type; }
    const std::optional<QString>& folder() const { return m_folder; }
    const std::optional<QString>& login_url() const { return m_login_url; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }

private:
    PasswordBossItem() = default;

    std::optional<QStringList> m_tags;
    std::optional<QString> m_name;
    // Unlike the named fields around it, this one holds pairs whose keys vary from item to item,
    // so values are looked up by key through objectForKey.
    std::optional<PasswordBossIdentifier> m_identifiers;
    std::optional<QString> m_type;
    std::optional<QString> m_folder;
    std::optional<QString> m_login_url;
    std::optional<QString> m_subtitle;
};
