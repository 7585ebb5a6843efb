/*
 * Decodes one vault item, leaving "overview" and "details" to their own record types. Only
 * "favIndex" may be absent. The category stays text here; the importer turns it into a number with
 * categoryCodeValue().
 */
#include "import/structured/OnePuxItem.h"

#include "import/structured/JsonObjectReader.h"

OnePuxItem OnePuxItem::fromJson(const JsonObjectReader& in) {
    OnePuxItem record;
    record.m_uuid = in.required(u"uuid").string();
    record.m_favIndex = in.optional(u"favIndex", &JsonValueReader::integer);
    record.m_createdAt = in.required(u"createdAt").integer();
    record.m_updatedAt = in.required(u"updatedAt").integer();
    record.m_state = in.required(u"state").string();
    record.m_categoryUuid = in.required(u"categoryUuid").string();
    record.m_overview = in.required(u"overview").record<OnePuxItemOverview>();
    record.m_details = in.required(u"details").record<OnePuxItemDetails>();
    return record;
}
