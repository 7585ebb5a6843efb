/*
 * Decodes the descriptive texts of an account. Every key is read as optional, so an "attrs" object
 * with none of them still gives a record, its members left without a value.
 */
#include "import/structured/OnePuxAccountAttributes.h"

#include "import/structured/JsonObjectReader.h"

OnePuxAccountAttributes OnePuxAccountAttributes::fromJson(const JsonObjectReader& in) {
    OnePuxAccountAttributes record;
    record.m_accountName = in.optional(u"accountName", &JsonValueReader::string);
    record.m_name = in.optional(u"name", &JsonValueReader::string);
    record.m_avatar = in.optional(u"avatar", &JsonValueReader::string);
    record.m_email = in.optional(u"email", &JsonValueReader::string);
    record.m_uuid = in.optional(u"uuid", &JsonValueReader::string);
    record.m_domain = in.optional(u"domain", &JsonValueReader::string);
    return record;
}
