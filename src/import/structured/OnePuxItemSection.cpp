/*
 * Decodes one section from a JSON object; the title and the list of field records are required,
 * the name optional.
 */
#include "import/structured/OnePuxItemSection.h"

#include "import/structured/JsonObjectReader.h"

OnePuxItemSection OnePuxItemSection::fromJson(const JsonObjectReader& in) {
    OnePuxItemSection record;
    record.m_title = in.required(u"title").string();
    record.m_name = in.optional(u"name", &JsonValueReader::string);
    record.m_fields = in.required(u"fields").records<OnePuxSectionField>();
    return record;
}
