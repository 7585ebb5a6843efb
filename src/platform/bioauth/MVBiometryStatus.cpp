/*
 * Passes the availability question on to an MVBioAuthConfiguration and turns the error codes that
 * come back into translated text for the user.
 */
#include "platform/bioauth/MVBiometryStatus.h"

#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/bioauth/MVBioAuthStatus.h"

// Only a reference is kept, so a configuration passed in must outlive this object.
MVBiometryStatus::MVBiometryStatus(MVBioAuthConfiguration* configuration)
    : m_configuration(configuration ? *configuration : MVBioAuthConfiguration::sharedConfiguration()) {}

bool MVBiometryStatus::isBiometricAuthAvailable(Error* error) const {
    return m_configuration.isBiometricAuthAvailable(error);
}

// A fixed answer that does not tell whether a reader is present.
int MVBiometryStatus::biometryType() const {
    return Fingerprint;
}

// Only the code is compared, not the domain. Codes without a case here keep the error's own
// description.
QString MVBiometryStatus::localizedBiometryPolicyErrorMessage(const Error& error) const {
    if (!error)
        return {};
    switch (error.code()) {
    case MVBiometryErrorNotEnrolled:
        return tr("No fingerprint is enrolled. Enroll a finger in the system settings to use fingerprint login.");
    case MVBiometryErrorNoKeyring:
        return tr("The desktop keyring is not running, so the password cannot be kept for fingerprint login.");
    case MVBiometryErrorNotAvailable:
        return tr("No fingerprint reader is available.");
    default:
        return error.localizedDescription();
    }
}
