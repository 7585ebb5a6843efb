/*
 * Builds a driver's licence record from one JSON object. The three dates, the number and the state
 * go through required(); the other four texts may be none.
 */
#include "import/structured/DashlaneDriversLicense.h"

#include "import/structured/JsonObjectReader.h"

DashlaneDriversLicense DashlaneDriversLicense::fromJson(const JsonObjectReader& in) {
    DashlaneDriversLicense record;
    record.m_dateOfBirth = in.required(u"DateOfBirth").string();
    record.m_deliveryDate = in.required(u"DeliveryDate").string();
    record.m_expireDate = in.required(u"ExpireDate").string();
    // The key has a small "n", unlike the accessor fullName(), and JSON keys are case-sensitive.
    record.m_fullName = in.optional(u"Fullname", &JsonValueReader::string);
    record.m_linkedIdentity = in.optional(u"LinkedIdentity", &JsonValueReader::string);
    record.m_number = in.required(u"Number").string();
    record.m_personalNote = in.optional(u"PersonalNote", &JsonValueReader::string);
    record.m_sex = in.optional(u"Sex", &JsonValueReader::string);
    record.m_state = in.required(u"State").string();
    return record;
}
