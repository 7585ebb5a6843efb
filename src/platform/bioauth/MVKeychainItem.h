#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SecureBytes.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class MVBioAuthConfiguration;

// The keyring item that holds the master password for biometric unlock. Reading it needs a
// matching fingerprint first: the password is released only after the check. Each call
// answers once with an MVBioAuthStatus number, on the calling thread from its event loop.
class MVKeychainItem {
    Q_DECLARE_TR_FUNCTIONS(MVKeychainItem)
public:
    using StatusDone = std::function<void(int status)>;
    using LookupDone = std::function<void(int status, SecureBytes password)>;

    // Null with `error` set when the item cannot be used (no account name, no keyring).
    // `prompt` tells the user why the fingerprint is asked for; it may be empty.
    static std::unique_ptr<MVKeychainItem> create(const QString& accountName, const QString& prompt, Error* error,
                                                  MVBioAuthConfiguration* configuration = nullptr);

    QString accountName() const { return m_account; }
    QString prompt() const { return m_prompt; }

    void lookupPassword(LookupDone done);
    // Fails with MVBioAuthStatusDuplicateItem when the item exists already.
    void addPassword(const SecureBytes& password, StatusDone done);
    // Fails with MVBioAuthStatusItemNotFound when there is no item yet.
    void updatePassword(const SecureBytes& password, StatusDone done);
    void removePassword(StatusDone done);
    // Ends a fingerprint check that lookupPassword is waiting for (status -128).
    void cancel();

    static Error errorMessageForStatus(int status);

private:
    MVKeychainItem(QString account, QString prompt, MVBioAuthConfiguration& configuration);
    void writeIf(bool wantExisting, const SecureBytes& password, StatusDone done);

    QString m_account;
    QString m_prompt;
    MVBioAuthConfiguration& m_configuration;
};
