/*
 * Decodes the metadata of an SSH key from four required strings, among them the private key that
 * the entry mapping puts into the entry.
 */
#include "import/structured/OnePuxSSHKeyMetaData.h"

#include "import/structured/JsonObjectReader.h"

OnePuxSSHKeyMetaData OnePuxSSHKeyMetaData::fromJson(const JsonObjectReader& in) {
    OnePuxSSHKeyMetaData record;
    record.m_privateKey = in.required(u"privateKey").string();
    record.m_publicKey = in.required(u"publicKey").string();
    record.m_fingerprint = in.required(u"fingerprint").string();
    record.m_keyType = in.required(u"keyType").string();
    return record;
}
