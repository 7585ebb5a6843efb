/*
 * Decodes one login field; value and field type are required, while name and designation are
 * optional, so users of the record must handle their absence.
 */
#include "import/structured/OnePuxLoginField.h"

#include "import/structured/JsonObjectReader.h"

OnePuxLoginField OnePuxLoginField::fromJson(const JsonObjectReader& in) {
    OnePuxLoginField record;
    record.m_value = in.required(u"value").string();
    record.m_name = in.optional(u"name", &JsonValueReader::string);
    record.m_fieldType = in.required(u"fieldType").string();
    record.m_designation = in.optional(u"designation", &JsonValueReader::string);
    return record;
}
