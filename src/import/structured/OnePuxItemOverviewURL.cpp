/*
 * Decodes one web address from a JSON object; the address is required, its label optional.
 */
#include "import/structured/OnePuxItemOverviewURL.h"

#include "import/structured/JsonObjectReader.h"

OnePuxItemOverviewURL OnePuxItemOverviewURL::fromJson(const JsonObjectReader& in) {
    OnePuxItemOverviewURL record;
    record.m_label = in.optional(u"label", &JsonValueReader::string);
    record.m_url = in.required(u"url").string();
    return record;
}
