#pragma once

#include <QByteArray>
#include <QString>

class MVSessionSyncKeyCryptInfo;

// A sync key obtained on this device: generated, scanned, typed as words or read from a file.
class KFSyncKeyScanResult {
public:
    KFSyncKeyScanResult() = default;
    explicit KFSyncKeyScanResult(const QByteArray& syncKeyData) : m_syncKey(syncKeyData) {}
    // Takes the key of a decrypted payload.
    explicit KFSyncKeyScanResult(const MVSessionSyncKeyCryptInfo& info);

    QByteArray syncKeyData() const { return m_syncKey; }
    QString authorizationId() const { return m_authorizationId; }
    QString masterPassword() const { return m_masterPassword; }
    void setMasterPassword(const QString& password) { m_masterPassword = password; }

private:
    QByteArray m_syncKey;
    QString m_authorizationId;
    QString m_masterPassword;
};
