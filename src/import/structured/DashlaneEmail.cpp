/*
 * Builds an e-mail record from the one required key of a JSON object.
 */
#include "import/structured/DashlaneEmail.h"

#include "import/structured/JsonObjectReader.h"

DashlaneEmail DashlaneEmail::fromJson(const JsonObjectReader& in) {
    DashlaneEmail record;
    record.m_email = in.required(u"email").string();
    return record;
}
