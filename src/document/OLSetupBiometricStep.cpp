/*
 * Switches biometric unlock on or off during the set-up and brings the keyring item in line with
 * that choice. The keyring answers through callbacks, so the item is kept in a member until the
 * answer is in. As long as the set-up still exists, success, failure and refusal all lead on to
 * the sync step.
 */
#include "document/OLSetupBiometricStep.h"

#include "platform/MVBioAuth.h"
#include "document/OLDocument.h"
#include "util/OLPreferenceKeys.h"
#include "document/OLSetupViewController.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"

#include <QPointer>

OLSetupBiometricStep::OLSetupBiometricStep(OLSetupViewController* setup) : m_setup(setup) {}

OLSetupBiometricStep::~OLSetupBiometricStep() = default;

void OLSetupBiometricStep::enable() {
    UserDefaults& defaults = UserDefaults::standard();
    // Set ahead of the keyring work and taken back on each failure, here or in finish().
    defaults.setBool(OLTouchIDEnabledKey, true);
    const bool statisticsOn = defaults.boolForKey(OLAnonymousStatisticsPreference);
    Error error;
    m_keychainItem = MVKeychainItem::create(OLTouchIDKeychainAccountName,
                                            tr("Authenticate to enable Touch ID login for Keyloft"), &error);
    if (!m_keychainItem) {
        m_setup->presentError(error);
        defaults.setBool(OLTouchIDEnabledKey, false);
        m_setup->showSyncSetup();
        return;
    }
    // The set-up owns this step, so a live set-up means a live step; the callbacks go through this
    // pointer and not through `this`.
    QPointer<OLSetupViewController> self(m_setup);
    SecureBytes password = m_setup->m_document->sealbaseManager()->cachedPassword();
    // Shared because the password must outlive this method and serve both the update and the add
    // that may follow it; whichever callback comes last clears it.
    auto shared = std::make_shared<SecureBytes>(std::move(password));
    m_keychainItem->updatePassword(*shared, [self, shared, statisticsOn](int status) {
        if (!self)
            return;
        // An update is tried first, and only a missing item leads to the add below. Success or any
        // other failure ends here.
        if (status != MVBioAuthStatusItemNotFound) {
            shared->clear();
            self->m_biometricStep->finish(status, statisticsOn);
            return;
        }
        self->m_biometricStep->m_keychainItem->addPassword(*shared, [self, shared, statisticsOn](int added) {
            shared->clear();
            if (self)
                self->m_biometricStep->finish(added, statisticsOn);
        });
    });
}

void OLSetupBiometricStep::finish(int status, bool statisticsOn) {
    (void)statisticsOn; // the statistics collection is not part of this build
    if (status != MVBioAuthStatusSuccess) {
        UserDefaults::standard().setBool(OLTouchIDEnabledKey, false);
        // A user who cancels gets no error message; the preference is simply off again.
        if (status != MVBioAuthStatusUserCancelled)
            m_setup->presentError(MVKeychainItem::errorMessageForStatus(status));
    }
    m_keychainItem.reset();
    m_setup->showSyncSetup();
}

void OLSetupBiometricStep::disable() {
    UserDefaults::standard().setBool(OLTouchIDEnabledKey, false);
    Error error;
    m_keychainItem = MVKeychainItem::create(OLTouchIDKeychainAccountName, QString(), &error);
    if (!m_keychainItem) {
        m_setup->presentError(error);
        m_setup->showSyncSetup();
        return;
    }
    QPointer<OLSetupViewController> self(m_setup);
    m_keychainItem->removePassword([self](int status) {
        if (!self)
            return;
        // A missing item counts as done, since nothing stored is what declining asks for.
        if (status != MVBioAuthStatusSuccess && status != MVBioAuthStatusItemNotFound)
            self->presentError(MVKeychainItem::errorMessageForStatus(status));
        self->m_biometricStep->m_keychainItem.reset();
        self->showSyncSetup();
    });
}
