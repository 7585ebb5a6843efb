/*
 * Pairs a private key with a metadata record that carries a private key string of its own; the
 * entry mapping reads the metadata's.
 */
#pragma once

#include "import/structured/OnePuxSSHKeyMetaData.h"

#include <QString>

class JsonObjectReader;

// The "sshKey" kind of a section field value.
class OnePuxSSHKey {
public:
    static OnePuxSSHKey fromJson(const JsonObjectReader& in);

    const QString& privateKey() const { return m_privateKey; }
    const OnePuxSSHKeyMetaData& metadata() const { return m_metadata; }

private:
    OnePuxSSHKey() = default;

    QString m_privateKey;
    OnePuxSSHKeyMetaData m_metadata;
};
