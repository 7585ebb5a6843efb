#include "DashlaneEmail.h"

#include "JsonObjectReader.h"

DashlaneEmail DashlaneEmail::fromJson(const JsonObjectReader& in) {
    DashlaneEmail record;
    record.m_email = in.required(u"email").string();
    return record;
}
