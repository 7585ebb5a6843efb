#pragma once

#include "platform/bioauth/FingerprintVerifier.h"
#include "support/ScriptedFingerprintVerifier.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "support/MemorySecretStore.h"

#include <QString>

#include <memory>

// A machine without a fingerprint reader and with an in-memory keyring, as a new user's
// tests want: no biometric offer, no real keyring touched.
inline void useNoBiometry() {
    MVBioAuthConfiguration& bio = MVBioAuthConfiguration::sharedConfiguration();
    bio.setSecretStore(std::make_shared<MemorySecretStore>());
    auto reader = std::make_shared<ScriptedFingerprintVerifier>();
    reader->unavailable = Error(MVBiometryErrorDomain, MVBiometryErrorNotAvailable, QStringLiteral("none"));
    bio.setFingerprintVerifier(reader);
}
