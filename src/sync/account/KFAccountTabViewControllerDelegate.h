#pragma once

#include <QString>

// The host of the cloud account panes (the first-run set-up, the account window). Every call
// is optional.
class KFAccountTabViewControllerDelegate {
public:
    virtual ~KFAccountTabViewControllerDelegate() = default;
    // 1 intro, 2 account, 3 subscription.
    virtual void accountSetupSkipButtonPressed(unsigned code) { (void)code; }
    virtual void accountSetupCompletedContinueButtonPressed() {}
    // A normalised e-mail address (lower case, no surrounding spaces or tabs).
    virtual void accountSetupCollectedUsername(const QString& email) { (void)email; }
};
