/*
 * Builds a bank account record from one JSON object, with only the personal note optional.
 */
#include "import/structured/DashlaneBankAccount.h"

#include "import/structured/JsonObjectReader.h"

DashlaneBankAccount DashlaneBankAccount::fromJson(const JsonObjectReader& in) {
    DashlaneBankAccount record;
    // Three keys land under other names here: BIC as the routing number, Bank as the identifier
    // and IBAN as the number.
    record.m_routingNumber = in.required(u"BankAccountBIC").string();
    record.m_identifier = in.required(u"BankAccountBank").string();
    record.m_number = in.required(u"BankAccountIBAN").string();
    record.m_name = in.required(u"BankAccountName").string();
    record.m_owner = in.required(u"BankAccountOwner").string();
    record.m_personalNote = in.optional(u"PersonalNote", &JsonValueReader::string);
    return record;
}
