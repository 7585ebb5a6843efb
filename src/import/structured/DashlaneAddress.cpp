/*
 * Builds an address record from one JSON object. All seven keys are read through required(), and
 * each is spelled exactly like the accessor that returns its text.
 */
#include "import/structured/DashlaneAddress.h"

#include "import/structured/JsonObjectReader.h"

DashlaneAddress DashlaneAddress::fromJson(const JsonObjectReader& in) {
    DashlaneAddress record;
    record.m_addressFull = in.required(u"addressFull").string();
    record.m_addressName = in.required(u"addressName").string();
    record.m_city = in.required(u"city").string();
    record.m_country = in.required(u"country").string();
    record.m_receiver = in.required(u"receiver").string();
    record.m_state = in.required(u"state").string();
    record.m_zipcode = in.required(u"zipcode").string();
    return record;
}
