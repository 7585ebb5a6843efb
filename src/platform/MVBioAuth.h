#pragma once

// Biometric unlock: the keyring item that holds the master password and the biometry status.
#include "bioauth/FingerprintVerifier.h"
#include "bioauth/MVBioAuthConfiguration.h"
#include "bioauth/MVBioAuthStatus.h"
#include "bioauth/MVBiometryStatus.h"
#include "bioauth/MVKeychainItem.h"
#include "bioauth/SecretStore.h"
