/*
 * Keeps the secrets in a hash guarded by a mutex and calls each callback before the method
 * returns. A non-zero failWithStatus is answered first, leaving the stored items untouched.
 */
#include "support/MemorySecretStore.h"

#include "platform/bioauth/MVBioAuthStatus.h"

void MemorySecretStore::readSecret(const QString& account, ReadDone done) {
    if (failWithStatus)
        return done(failWithStatus, {});
    std::shared_ptr<SecureBytes> item;
    {
        std::lock_guard lock(m_mutex);
        // Copying the shared pointer keeps the secret alive after the lock is released, even if
        // another thread deletes or replaces the item.
        item = m_items.value(account);
    }
    // Answered outside the lock: the answer may call this store again.
    if (!item)
        return done(MVBioAuthStatusItemNotFound, {});
    // The caller gets its own clone, so what it does with the bytes leaves the stored item as it
    // was.
    done(MVBioAuthStatusSuccess, item->clone());
}

void MemorySecretStore::writeSecret(const QString& account, const SecureBytes& secret, StatusDone done) {
    if (failWithStatus)
        return done(failWithStatus);
    {
        std::lock_guard lock(m_mutex);
        // An existing secret for the account is replaced.
        m_items.insert(account, std::make_shared<SecureBytes>(secret.clone()));
    }
    done(MVBioAuthStatusSuccess);
}

void MemorySecretStore::deleteSecret(const QString& account, StatusDone done) {
    if (failWithStatus)
        return done(failWithStatus);
    bool removed = false;
    {
        std::lock_guard lock(m_mutex);
        removed = m_items.remove(account) > 0;
    }
    // Deleting an account that holds nothing is reported as not found, not as success.
    done(removed ? MVBioAuthStatusSuccess : MVBioAuthStatusItemNotFound);
}

bool MemorySecretStore::contains(const QString& account) const {
    std::lock_guard lock(m_mutex);
    return m_items.contains(account);
}
