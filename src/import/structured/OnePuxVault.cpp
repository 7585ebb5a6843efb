/*
 * Decodes one vault from its JSON object, reading "attrs" and "items" as required members.
 */
#include "import/structured/OnePuxVault.h"

#include "import/structured/JsonObjectReader.h"

OnePuxVault OnePuxVault::fromJson(const JsonObjectReader& in) {
    OnePuxVault record;
    record.m_attributes = in.required(u"attrs").record<OnePuxVaultAttributes>();
    record.m_items = in.required(u"items").records<OnePuxItem>();
    return record;
}
