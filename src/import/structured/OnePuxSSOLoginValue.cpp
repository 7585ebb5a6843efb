/*
 * Decodes a sign-in value: the provider is a required string, the item an optional text
 * dictionary.
 */
#include "import/structured/OnePuxSSOLoginValue.h"

#include "import/structured/JsonObjectReader.h"

OnePuxSSOLoginValue OnePuxSSOLoginValue::fromJson(const JsonObjectReader& in) {
    OnePuxSSOLoginValue record;
    record.m_provider = in.required(u"provider").string();
    record.m_item = in.optional(u"item", &JsonValueReader::textDictionary);
    return record;
}
