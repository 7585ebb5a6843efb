/*
 * Hands out the keyring and the fingerprint verifier as shared pointers, building the defaults on
 * first request unless a setter installed others before. One mutex guards both pointers. The
 * availability check goes through the same getters, so it tests the objects that the later
 * operations would get.
 */
#include "platform/bioauth/MVBioAuthConfiguration.h"

#include "platform/bioauth/FprintdVerifier.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/bioauth/SecretStore.h"

#include <QCoreApplication>

MVBioAuthConfiguration& MVBioAuthConfiguration::sharedConfiguration() {
    static MVBioAuthConfiguration configuration;
    return configuration;
}

std::shared_ptr<SecretStore> MVBioAuthConfiguration::secretStore() const {
    std::lock_guard lock(m_mutex);
    if (!m_store)
        m_store = std::make_shared<SecretServiceStore>();
    return m_store;
}

void MVBioAuthConfiguration::setSecretStore(std::shared_ptr<SecretStore> store) {
    std::lock_guard lock(m_mutex);
    // Setting null makes the next secretStore() build a default store again. Callers that already
    // hold the old store keep it alive.
    m_store = std::move(store);
}

std::shared_ptr<FingerprintVerifier> MVBioAuthConfiguration::fingerprintVerifier() const {
    std::lock_guard lock(m_mutex);
    if (!m_verifier)
        m_verifier = std::make_shared<FprintdVerifier>();
    return m_verifier;
}

void MVBioAuthConfiguration::setFingerprintVerifier(std::shared_ptr<FingerprintVerifier> verifier) {
    std::lock_guard lock(m_mutex);
    m_verifier = std::move(verifier);
}

// Takes no lock itself: each getter locks m_mutex, which one thread cannot lock twice. With both
// services missing, the keyring error is the one reported.
bool MVBioAuthConfiguration::isBiometricAuthAvailable(Error* error) const {
    if (!secretStore()->isAvailable())
        return Error::set(
            error, Error(MVBiometryErrorDomain, MVBiometryErrorNoKeyring,
                         QCoreApplication::translate("MVBioAuthConfiguration", "No keyring service is running.")));
    const Error unavailable = fingerprintVerifier()->availability();
    if (unavailable)
        return Error::set(error, unavailable);
    return true;
}
