/*
 * Builds a phone number record from one JSON object; all four keys are required, and the number
 * stays text as read.
 */
#include "import/structured/DashlanePhoneNumber.h"

#include "import/structured/JsonObjectReader.h"

DashlanePhoneNumber DashlanePhoneNumber::fromJson(const JsonObjectReader& in) {
    DashlanePhoneNumber record;
    record.m_nameOne = in.required(u"name 1").string();
    record.m_nameTwo = in.required(u"name 2").string();
    record.m_number = in.required(u"number").string();
    record.m_type = in.required(u"type").string();
    return record;
}
