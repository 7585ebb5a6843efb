/*
 * Decodes the details of an item from a JSON object. All five parts are read as optional, so the
 * record says nothing about which ones an item has; callers must test each before using it.
 */
#include "import/structured/OnePuxItemDetails.h"

#include "import/structured/JsonObjectReader.h"

OnePuxItemDetails OnePuxItemDetails::fromJson(const JsonObjectReader& in) {
    OnePuxItemDetails record;
    record.m_loginFields = in.optional(u"loginFields", &JsonValueReader::records<OnePuxLoginField>);
    record.m_notesPlain = in.optional(u"notesPlain", &JsonValueReader::string);
    record.m_sections = in.optional(u"sections", &JsonValueReader::records<OnePuxItemSection>);
    record.m_passwordHistory = in.optional(u"passwordHistory", &JsonValueReader::records<OnePuxPasswordHistory>);
    record.m_documentAttributes =
        in.optional(u"documentAttributes", &JsonValueReader::record<OnePuxDocumentAttributes>);
    return record;
}
