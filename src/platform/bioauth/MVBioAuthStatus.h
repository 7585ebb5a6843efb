#pragma once

#include <QString>

// Status numbers of the keyring item operations, as the callers test them.
enum MVBioAuthStatus {
    MVBioAuthStatusSuccess = 0,
    MVBioAuthStatusUserCancelled = -128,
    MVBioAuthStatusNotAvailable = -25291, // no keyring service or no fingerprint reader
    MVBioAuthStatusAuthFailed = -25293,   // the fingerprint did not match
    MVBioAuthStatusDuplicateItem = -25299,
    MVBioAuthStatusItemNotFound = -25300,
    MVBioAuthStatusInteractionNotAllowed = -25308, // the keyring refused access
    MVBioAuthStatusUnknown = -26276,
};

// Error codes of the biometry check (MVBiometryErrorDomain).
enum MVBiometryErrorCode {
    MVBiometryErrorNotAvailable = -6, // no fingerprint service or reader
    MVBiometryErrorNotEnrolled = -7,  // a reader, but no enrolled finger
    MVBiometryErrorNoKeyring = -1000, // no Secret Service to keep the item in
};

inline const QString MVBiometryErrorDomain = QStringLiteral("MVBiometryErrorDomain");
inline const QString MVKeychainItemErrorDomain = QStringLiteral("MVKeychainItemErrorDomain");
