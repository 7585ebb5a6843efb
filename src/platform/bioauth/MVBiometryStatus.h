#pragma once

#include "platform/foundation/Error.h"

#include <QCoreApplication>

class MVBioAuthConfiguration;

// Whether biometric unlock can be offered, and the kind of biometry (a fingerprint reader
// here; 2 would mean face recognition).
class MVBiometryStatus {
    Q_DECLARE_TR_FUNCTIONS(MVBiometryStatus)
public:
    enum BiometryType { None = 0, Fingerprint = 1, Face = 2 };

    explicit MVBiometryStatus(MVBioAuthConfiguration* configuration = nullptr);

    bool isBiometricAuthAvailable(Error* error = nullptr) const;
    int biometryType() const;
    // The explanation to show for an error of isBiometricAuthAvailable.
    QString localizedBiometryPolicyErrorMessage(const Error& error) const;

private:
    MVBioAuthConfiguration& m_configuration;
};
