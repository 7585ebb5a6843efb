#pragma once

#include "platform/bioauth/SecretStore.h"

#include <QHash>

#include <mutex>

// Keeps secrets in this process only, for tests. Answers at once.
class MemorySecretStore final : public SecretStore {
public:
    bool available = true;
    int failWithStatus = 0; // a non-zero status makes every call answer it

    bool isAvailable() const override { return available; }
    void readSecret(const QString& account, ReadDone done) override;
    void writeSecret(const QString& account, const SecureBytes& secret, StatusDone done) override;
    void deleteSecret(const QString& account, StatusDone done) override;
    bool contains(const QString& account) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, std::shared_ptr<SecureBytes>> m_items;
};
