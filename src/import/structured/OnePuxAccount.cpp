/*
 * Decodes one account from its "attrs" object and "vaults" list; both keys are read as required.
 */
#include "import/structured/OnePuxAccount.h"

#include "import/structured/JsonObjectReader.h"

OnePuxAccount OnePuxAccount::fromJson(const JsonObjectReader& in) {
    OnePuxAccount record;
    record.m_attributes = in.required(u"attrs").record<OnePuxAccountAttributes>();
    record.m_vaults = in.required(u"vaults").records<OnePuxVault>();
    return record;
}
