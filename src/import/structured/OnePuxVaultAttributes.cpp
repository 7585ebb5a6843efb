/*
 * Decodes the attributes of a vault from its "attrs" object. The five texts are read as optional
 * members and stored as they come, with no check on their content.
 */
#include "import/structured/OnePuxVaultAttributes.h"

#include "import/structured/JsonObjectReader.h"

OnePuxVaultAttributes OnePuxVaultAttributes::fromJson(const JsonObjectReader& in) {
    OnePuxVaultAttributes record;
    record.m_uuid = in.optional(u"uuid", &JsonValueReader::string);
    record.m_desc = in.optional(u"desc", &JsonValueReader::string);
    record.m_avatar = in.optional(u"avatar", &JsonValueReader::string);
    record.m_name = in.optional(u"name", &JsonValueReader::string);
    record.m_type = in.optional(u"type", &JsonValueReader::string);
    return record;
}
