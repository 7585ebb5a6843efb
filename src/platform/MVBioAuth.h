#pragma once

// Biometric unlock: the keyring item that holds the master password and the biometry status.
#include "platform/bioauth/FingerprintVerifier.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"
#include "platform/bioauth/MVBiometryStatus.h"
#include "platform/bioauth/MVKeychainItem.h"
#include "platform/bioauth/SecretStore.h"
