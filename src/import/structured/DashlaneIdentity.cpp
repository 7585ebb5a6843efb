/*
 * Builds an identity record from one JSON object: the birth date, the birth place and "pseudo" are
 * required, while the full name and "dateOfBirthArea" may be none.
 */
#include "import/structured/DashlaneIdentity.h"

#include "import/structured/JsonObjectReader.h"

DashlaneIdentity DashlaneIdentity::fromJson(const JsonObjectReader& in) {
    DashlaneIdentity record;
    record.m_dateOfBirth = in.required(u"dateOfBirth").string();
    record.m_dateOfBirthArea = in.optional(u"dateOfBirthArea", &JsonValueReader::string);
    record.m_fullName = in.optional(u"fullName", &JsonValueReader::string);
    record.m_placeOfBirth = in.required(u"placeOfBirth").string();
    record.m_pseudo = in.required(u"pseudo").string();
    return record;
}
