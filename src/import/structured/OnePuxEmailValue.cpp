/*
 * Decodes an email field value, whose address text is read as required.
 */
#include "import/structured/OnePuxEmailValue.h"

#include "import/structured/JsonObjectReader.h"

OnePuxEmailValue OnePuxEmailValue::fromJson(const JsonObjectReader& in) {
    OnePuxEmailValue record;
    record.m_emailAddress = in.required(u"email_address").string();
    return record;
}
