/*
 * Decodes a postal address from five required strings; "country" is stored as the country code,
 * which the entry mapping later turns into a name.
 */
#include "import/structured/OnePuxPostalAddressValue.h"

#include "import/structured/JsonObjectReader.h"

OnePuxPostalAddressValue OnePuxPostalAddressValue::fromJson(const JsonObjectReader& in) {
    OnePuxPostalAddressValue record;
    record.m_street = in.required(u"street").string();
    record.m_city = in.required(u"city").string();
    record.m_state = in.required(u"state").string();
    record.m_zip = in.required(u"zip").string();
    record.m_countryCode = in.required(u"country").string();
    return record;
}
