/*
 * Decodes the value of a section field, a JSON object whose member names tell its kind, and
 * reports that kind. fromJson reads each known member as optional and does not check how many are
 * present; valueType then derives the kind from the members that are set. A new kind needs a line
 * in both, and a case in the entry mapping's switch.
 */
#include "import/structured/OnePuxSectionFieldValue.h"

#include "import/structured/JsonObjectReader.h"
#include <utility>

OnePuxSectionFieldValue OnePuxSectionFieldValue::fromJson(const JsonObjectReader& in) {
    OnePuxSectionFieldValue record;
    record.m_string = in.optional(u"string", &JsonValueReader::string);
    record.m_concealed = in.optional(u"concealed", &JsonValueReader::string);
    record.m_phone = in.optional(u"phone", &JsonValueReader::string);
    record.m_url = in.optional(u"url", &JsonValueReader::string);
    record.m_menu = in.optional(u"menu", &JsonValueReader::string);
    record.m_totp = in.optional(u"totp", &JsonValueReader::string);
    record.m_ssoLogin = in.optional(u"ssoLogin", &JsonValueReader::record<OnePuxSSOLoginValue>);
    record.m_email = in.optional(u"email", &JsonValueReader::record<OnePuxEmailValue>);
    record.m_address = in.optional(u"address", &JsonValueReader::record<OnePuxPostalAddressValue>);
    record.m_creditCardType = in.optional(u"creditCardType", &JsonValueReader::string);
    record.m_creditCardNumber = in.optional(u"creditCardNumber", &JsonValueReader::string);
    record.m_sshKey = in.optional(u"sshKey", &JsonValueReader::record<OnePuxSSHKey>);
    record.m_date = in.optional(u"date", &JsonValueReader::integer);
    record.m_monthYear = in.optional(u"monthYear", &JsonValueReader::integer);
    return record;
}

// The first present member in table order wins, so an object with both "string" and "url" counts
// as a string.
OnePuxSectionValueType OnePuxSectionFieldValue::valueType() const {
    using Type = OnePuxSectionValueType;
    // Presence is tested, not content: an empty string still counts as its kind.
    const std::pair<bool, Type> kinds[] = {
        {m_string.has_value(), Type::string},
        {m_concealed.has_value(), Type::concealed},
        {m_phone.has_value(), Type::phone},
        {m_url.has_value(), Type::url},
        {m_menu.has_value(), Type::menu},
        {m_totp.has_value(), Type::totp},
        {m_ssoLogin.has_value(), Type::ssoLogin},
        {m_email.has_value(), Type::email},
        {m_address.has_value(), Type::address},
        {m_date.has_value(), Type::date},
        {m_monthYear.has_value(), Type::monthYear},
        {m_creditCardType.has_value(), Type::creditCardType},
        {m_creditCardNumber.has_value(), Type::creditCardNumber},
        {m_sshKey.has_value(), Type::sshKey},
    };
    for (const auto& [present, type] : kinds) {
        if (present)
            return type;
    }
    // No known member was present, as with an empty object.
    return Type::none;
}
