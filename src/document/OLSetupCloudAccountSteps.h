#pragma once

#include "sync/account/KFAccountTabViewControllerDelegate.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <optional>

class Error;
class KFAccountExistsWindowController;
class OLSetupViewController;

// The cloud account half of the first-run set-up: checking whether an account exists for the
// address typed, the account-exists sheet, keeping the new account once the database exists,
// and a database made from a scanned Sync Key. The set-up controller owns it and forwards the
// account panes' reports to it.
class OLSetupCloudAccountSteps {
    Q_DECLARE_TR_FUNCTIONS(OLSetupViewController)
public:
    explicit OLSetupCloudAccountSteps(OLSetupViewController* setup);

    void collectedUsername(const QString& email);
    void collectedSyncKeyScanResult(const KFSyncKeyScanResult& result);
    void setCloudUserToPersist(const MVKeyloftCloudUser& user) { m_cloudUserToPersist = user; }
    std::optional<MVKeyloftCloudUser> cloudUserToPersist() const { return m_cloudUserToPersist; }
    KFAccountExistsWindowController* accountExistsWindowController() const;
    // Keeps the account collected by the panes as an entry and gives it a new Sync Key; the
    // password is wiped from memory either way.
    void persistCloudUser();

    // The statistics name of the last skip of the account panes.
    static QString abortLocationName();
    static unsigned lastSkipCode();
    static void setLastSkipCode(unsigned code);

private:
    void setSyncKeyFromScanResult(const KFSyncKeyScanResult& result);
    void showAccountExists();

    OLSetupViewController* m_setup;
    QPointer<KFAccountExistsWindowController> m_accountExistsWindowController;
    std::optional<MVKeyloftCloudUser> m_cloudUserToPersist;
};
