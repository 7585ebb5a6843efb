/*
 * Holds the four strings of an SSH key's metadata, read-only once fromJson has filled them.
 */
#pragma once

#include <QString>

class JsonObjectReader;

// The "metadata" of an SSH key value.
class OnePuxSSHKeyMetaData {
public:
    static OnePuxSSHKeyMetaData fromJson(const JsonObjectReader& in);

    const QString& privateKey() const { return m_privateKey; }
    const QString& publicKey() const { return m_publicKey; }
    const QString& fingerprint() const { return m_fingerprint; }
    const QString& keyType() const { return m_keyType; }

private:
    friend class OnePuxSSHKey; // holds one by value
    // Private, hence the friend: OnePuxSSHKey default-constructs this record before its fromJson
    // assigns the decoded one.
    OnePuxSSHKeyMetaData() = default;

    QString m_privateKey;
    QString m_publicKey;
    QString m_fingerprint;
    QString m_keyType;
};
