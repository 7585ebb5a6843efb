/*
 * Decodes one section field from a JSON object. The "id" member is stored as the identifier, and
 * the nested "value" object becomes a record that determines the field's kind. Only the source
 * index and the input traits are optional.
 */
#include "import/structured/OnePuxSectionField.h"

#include "import/structured/JsonObjectReader.h"

OnePuxSectionField OnePuxSectionField::fromJson(const JsonObjectReader& in) {
    OnePuxSectionField record;
    record.m_title = in.required(u"title").string();
    record.m_identifier = in.required(u"id").string();
    record.m_value = in.required(u"value").record<OnePuxSectionFieldValue>();
    record.m_indexAtSource = in.optional(u"indexAtSource", &JsonValueReader::integer);
    record.m_guarded = in.required(u"guarded").boolean();
    record.m_multiline = in.required(u"multiline").boolean();
    record.m_dontGenerate = in.required(u"dontGenerate").boolean();
    record.m_inputTraits = in.optional(u"inputTraits", &JsonValueReader::textDictionary);
    return record;
}
