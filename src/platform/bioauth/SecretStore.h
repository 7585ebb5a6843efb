#pragma once

#include "platform/foundation/SecureBytes.h"

#include <QString>

#include <functional>
#include <memory>

// Where the item that holds the master password lives: the desktop keyring (the Secret
// Service) in the application, memory in tests. Answers with MVBioAuthStatus numbers, on
// the thread that called, from its event loop.
class SecretStore {
public:
    using StatusDone = std::function<void(int status)>;
    using ReadDone = std::function<void(int status, SecureBytes secret)>;

    virtual ~SecretStore() = default;
    virtual bool isAvailable() const = 0;
    virtual void readSecret(const QString& account, ReadDone done) = 0;
    // Stores or replaces the account's secret.
    virtual void writeSecret(const QString& account, const SecureBytes& secret, StatusDone done) = 0;
    virtual void deleteSecret(const QString& account, StatusDone done) = 0;
};

// The Secret Service on the session bus, through QtKeychain, never falling back to a file.
class SecretServiceStore final : public SecretStore {
public:
    explicit SecretServiceStore(QString serviceName = QStringLiteral("Keyloft"));
    bool isAvailable() const override;
    void readSecret(const QString& account, ReadDone done) override;
    void writeSecret(const QString& account, const SecureBytes& secret, StatusDone done) override;
    void deleteSecret(const QString& account, StatusDone done) override;

private:
    QString m_service;
};
