/*
 * Builds a login record from one JSON object. Only the note and the secondary login may be none;
 * the e-mail and the login name are separate required keys, so neither stands in for the other.
 */
#include "import/structured/DashlaneLogin.h"

#include "import/structured/JsonObjectReader.h"

DashlaneLogin DashlaneLogin::fromJson(const JsonObjectReader& in) {
    DashlaneLogin record;
    record.m_domain = in.required(u"domain").string();
    record.m_email = in.required(u"email").string();
    record.m_login = in.required(u"login").string();
    record.m_note = in.optional(u"note", &JsonValueReader::string);
    record.m_password = in.required(u"password").string();
    record.m_secondaryLogin = in.optional(u"secondaryLogin", &JsonValueReader::string);
    record.m_title = in.required(u"title").string();
    return record;
}
