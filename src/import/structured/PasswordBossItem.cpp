/*
 * Decodes one item, reading its seven members as optional. The "identifiers" object goes through
 * PasswordBossIdentifier::fromJson, which flattens it; the other members are plain texts, apart
 * from the list of tags.
 */
#include "import/structured/PasswordBossItem.h"

#include "import/structured/JsonObjectReader.h"

PasswordBossItem PasswordBossItem::fromJson(const JsonObjectReader& in) {
    PasswordBossItem record;
    record.m_tags = in.optional(u"tags", &JsonValueReader::strings);
    record.m_name = in.optional(u"name", &JsonValueReader::string);
    record.m_identifiers = in.optional(u"identifiers", &JsonValueReader::record<PasswordBossIdentifier>);
    record.m_type = in.optional(u"type", &JsonValueReader::string);
    record.m_folder = in.optional(u"folder", &JsonValueReader::string);
    record.m_login_url = in.optional(u"login_url", &JsonValueReader::string);
    record.m_subtitle = in.optional(u"subtitle", &JsonValueReader::string);
    return record;
}
