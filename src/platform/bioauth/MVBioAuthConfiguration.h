#pragma once

#include "platform/foundation/Error.h"

#include <QString>

#include <memory>
#include <mutex>

class FingerprintVerifier;
class SecretStore;

inline const QString OLTouchIDEnabledKey = QStringLiteral("OLTouchIDEnabledKey");
inline const QString OLTouchIDAutoPromptKey = QStringLiteral("OLTouchIDAutoPromptKey");
inline const QString OLTouchIDKeychainGroupNameKey = QStringLiteral("OLTouchIDKeychainGroupNameKey");
inline const QString OLTouchIDKeychainAccountName = QStringLiteral("Keyloft Master Password");

// The keyring and the fingerprint service that biometric unlock uses. The application
// keeps the real ones (the Secret Service, fprintd on the system bus); tests install fakes.
class MVBioAuthConfiguration {
public:
    static MVBioAuthConfiguration& sharedConfiguration();

    std::shared_ptr<SecretStore> secretStore() const;
    void setSecretStore(std::shared_ptr<SecretStore> store);
    std::shared_ptr<FingerprintVerifier> fingerprintVerifier() const;
    void setFingerprintVerifier(std::shared_ptr<FingerprintVerifier> verifier);

    // Biometric unlock is possible when both the keyring and the fingerprint reader answer.
    bool isBiometricAuthAvailable(Error* error = nullptr) const;

private:
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<SecretStore> m_store;
    mutable std::shared_ptr<FingerprintVerifier> m_verifier;
};
