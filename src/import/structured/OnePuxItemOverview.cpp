/*
 * Decodes an item's overview from a JSON object. Subtitle and title are required and the rest is
 * optional. Of the two numeric members, "ps" is read as an integer and "pbe" as a floating-point
 * number.
 */
#include "import/structured/OnePuxItemOverview.h"

#include "import/structured/JsonObjectReader.h"

OnePuxItemOverview OnePuxItemOverview::fromJson(const JsonObjectReader& in) {
    OnePuxItemOverview record;
    record.m_subtitle = in.required(u"subtitle").string();
    record.m_title = in.required(u"title").string();
    record.m_url = in.optional(u"url", &JsonValueReader::string);
    record.m_urls = in.optional(u"urls", &JsonValueReader::records<OnePuxItemOverviewURL>);
    record.m_ps = in.optional(u"ps", &JsonValueReader::integer);
    record.m_pbe = in.optional(u"pbe", &JsonValueReader::number);
    record.m_pgrng = in.optional(u"pgrng", &JsonValueReader::boolean);
    record.m_tags = in.optional(u"tags", &JsonValueReader::strings);
    return record;
}
