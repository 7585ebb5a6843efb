#pragma once

#include <QCoreApplication>

#include <memory>

class MVKeychainItem;
class OLSetupViewController;

// The biometric unlock step of the first-run set-up: keeps the new master password in the
// keyring item biometric unlock reads (or removes it when the user declines), then moves the
// set-up on. The set-up controller owns it and forwards the step's buttons to it.
class OLSetupBiometricStep {
    Q_DECLARE_TR_FUNCTIONS(OLSetupViewController)
public:
    explicit OLSetupBiometricStep(OLSetupViewController* setup);
    ~OLSetupBiometricStep();

    void enable();
    void disable();

private:
    void finish(int status, bool statisticsOn);

    OLSetupViewController* m_setup;
    std::unique_ptr<MVKeychainItem> m_keychainItem;
};
