/*
 * Decodes an SSH key value: a required private key string and a required nested metadata record.
 */
#include "import/structured/OnePuxSSHKey.h"

#include "import/structured/JsonObjectReader.h"

OnePuxSSHKey OnePuxSSHKey::fromJson(const JsonObjectReader& in) {
    OnePuxSSHKey record;
    record.m_privateKey = in.required(u"privateKey").string();
    record.m_metadata = in.required(u"metadata").record<OnePuxSSHKeyMetaData>();
    return record;
}
