#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The sync key sealed under the master password, as the text of QR codes and of `.synckey`
// files. `encrypt` gives two strings (hosts "q" and "r"); `singleURLString` the one-code form
// (host "rescuecode"); `inputInfoFromURLString` takes either the one-code form or the merge of
// the two halves (host "qr"). Decryption never yields a key that was not sealed: a wrong
// password is code 2, a damaged or foreign payload code 1.
class MVSessionSyncKeyCryptInfo {
public:
    static constexpr int kMVSessionSyncCryptInfoVersionNumber = 1;
    static QString errorDomain(); // "MVSessionSyncKeyCryptInfoErrorDomain"
    enum ErrorCode { DamagedPayload = 1, WrongPassword = 2, EncryptionFailed = 3 };

    MVSessionSyncKeyCryptInfo() = default;

    static MVSessionSyncKeyCryptInfo inputInfoFromURLString(const QString& payload);
    // Two halves (the "q" and the "r" string) → one "qr" payload; an empty string when they are no halves.
    static QString consolidateUrlStringsIntoSingleURLStringWithMergedParams(const QStringList& halves);

    void setVersion(int version) { m_version = version; }
    void setKey(SecureBytes password) { m_password = std::move(password); }
    void setKey(const QString& password) { m_password = SecureBytes::fromString(password); }
    void setDecryptedSyncKeyData(const QByteArray& key) { m_syncKey = key; }
    void setDecryptedAuthorizationIdData(const QByteArray& id) { m_authorizationId = id; }
    QByteArray decryptedSyncKeyData() const { return m_syncKey; }
    QByteArray decryptedAuthorizationIdData() const { return m_authorizationId; }

    // Synchronous; the key derivation takes a noticeable fraction of a second.
    bool encrypt();
    bool decrypt();

    bool success() const { return m_success; }
    Error error() const { return m_error; }
    QStringList qrURLStrings() const { return m_qrURLStrings; }
    QString singleURLString() const { return m_singleURLString; }

    // The key derivation's cost; tests lower it.
    static void setIterationsForTesting(quint32 iterations);

private:
    bool fail(int code, const QString& reason);

    int m_version = kMVSessionSyncCryptInfoVersionNumber;
    SecureBytes m_password;
    QByteArray m_syncKey;
    QByteArray m_authorizationId;
    QByteArray m_sealed; // the decoded payload to decrypt
    bool m_parsed = false;
    bool m_success = false;
    Error m_error;
    QStringList m_qrURLStrings;
    QString m_singleURLString;
};
