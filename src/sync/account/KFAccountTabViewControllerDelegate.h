#pragma once

#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "platform/corekeyloft/MVKeyloftCloudUser.h"

#include <QString>

// The host of the cloud account panes (the first-run set-up, the account window). Every call
// is optional.
class KFAccountTabViewControllerDelegate {
public:
    virtual ~KFAccountTabViewControllerDelegate() = default;
    // 1 from the welcome pane, 2 from the create-account or sign-in pane, 0 from any other.
    virtual void accountSetupSkipButtonPressed(unsigned code) { (void)code; }
    virtual void accountSetupCompletedContinueButtonPressed() {}
    // A normalised e-mail address (lower case, no surrounding spaces or tabs).
    virtual void accountSetupCollectedUsername(const QString& email) { (void)email; }
    virtual void accountSetupCollectedSyncKeyScanResult(const KFSyncKeyScanResult& result) { (void)result; }
    // The create-account pane registered this account: the host keeps it.
    virtual void accountSetupShouldPersistAccountDetails(const MVKeyloftCloudUser& user) { (void)user; }
};
