/*
 * Builds a social security card record from one JSON object. The number alone is required, so a
 * card with nothing else still gives a record.
 */
#include "import/structured/DashlaneSocialSecurityCard.h"

#include "import/structured/JsonObjectReader.h"

DashlaneSocialSecurityCard DashlaneSocialSecurityCard::fromJson(const JsonObjectReader& in) {
    DashlaneSocialSecurityCard record;
    record.m_dateOfBirth = in.optional(u"DateOfBirth", &JsonValueReader::string);
    record.m_linkedIdentity = in.optional(u"LinkedIdentity", &JsonValueReader::string);
    record.m_personalNote = in.optional(u"PersonalNote", &JsonValueReader::string);
    record.m_sex = in.optional(u"Sex", &JsonValueReader::string);
    // This key and the number's carry a "SocialSecurity" prefix; the other four do not.
    record.m_fullName = in.optional(u"SocialSecurityFullname", &JsonValueReader::string);
    record.m_number = in.required(u"SocialSecurityNumber").string();
    return record;
}
