/*
 * Takes the set-up through the cloud account: it looks an email address up and shows the matching
 * pane, keeps a new account as an entry, or builds the database around a scanned sync key. The
 * panes, the current step and the view belong to the set-up controller, which this code changes
 * directly. Answers can arrive after the set-up has closed, so the callbacks hold a guarded
 * pointer to it and stop when it is gone.
 */
#include "document/OLSetupCloudAccountSteps.h"

#include "sync/account/KFAccountExistsWindowController.h"
#include "platform/datamodel/DMEntry.h"
#include "sync/account/KFAccountTabViewController.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "platform/foundation/MainThread.h"
#include "document/OLSetupViewController.h"
#include "platform/foundation/SecureBytes.h"
#include "platform/foundation/UserDefaults.h"
#include "sync/OLSyncDefaultsKeys.h"

#include <atomic>

namespace {
// One value for the whole process, not for each set-up, so it can still be read after the set-up
// is gone; atomic so that any thread may read or set it.
std::atomic<unsigned> lastSkip{0};
} // namespace

OLSetupCloudAccountSteps::OLSetupCloudAccountSteps(OLSetupViewController* setup) : m_setup(setup) {}

void OLSetupCloudAccountSteps::collectedUsername(const QString& email) {
    m_setup->m_currentStep = OLSetupViewController::CloudAccount;
    m_setup->m_initializeCloudAfterCreatingDatabase = true;
    QPointer<OLSetupViewController> self(m_setup);
    MVSession::sharedSession().sessionClient().doesAccountExistForEmail(
        email, [self, email](const MVSessionClientResult& result) {
            // The panes may be touched on the main thread only, so the answer is copied and
            // handled there.
            MainThread::post([self, email, result] {
                if (!self)
                    return;
                // There are three outcomes: success means the account exists, an error means the
                // lookup failed, and neither of them means the address is free and an account can
                // be created.
                if (result.success) {
                    self->m_cloudAccount->showAccountExists();
                } else if (result.error) {
                    qCWarning(lcSync).noquote()
                        << QStringLiteral("Unexpected error encountered while checking for a Keyloft Cloud account: %1")
                               .arg(result.error.toString());
                    self->m_accountTabViewController->showWelcomeWithError(result.error);
                } else {
                    self->m_accountTabViewController->showCreateAccountWithUsername(email);
                }
            });
        });
}

KFAccountExistsWindowController* OLSetupCloudAccountSteps::accountExistsWindowController() const {
    return m_accountExistsWindowController;
}

// Saves the new account as an entry and then gives the database a fresh sync key. The two are
// independent: a failed save is logged and the key is still generated. Without a waiting user it
// does nothing.
void OLSetupCloudAccountSteps::persistCloudUser() {
    if (!m_cloudUserToPersist)
        return;
    MVKeyloftCloudUser user = *m_cloudUserToPersist;
    wipeString(m_cloudUserToPersist->password);
    // Emptied before the save, so a second call returns at the top and neither a second entry nor
    // another key is made.
    m_cloudUserToPersist.reset();
    try {
        DMEntry::entryWithCloudUser(user.email, user.password, user.hostname)->save();
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << QStringLiteral("The new Keyloft Cloud account could not be kept as an entry: %1")
                                           .arg(QString::fromUtf8(error.what()));
    }
    wipeString(user.password);
    Error error;
    if (MVSessionSyncKeyHelper().setSyncKey(MVSessionSyncKeyHelper::generateSyncKey(), &error)) {
        // Marked, and the backup reminder set up, only after the key was stored; otherwise the
        // configuration would claim a key that does not exist.
        KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
        OLBackupSyncKeyReminder::setupReminder();
    } else {
        qCWarning(lcSync).noquote() << QStringLiteral(
                                           "Error generating and setting a new Sync Key during Keyloft Cloud setup: %1")
                                           .arg(error.toString());
    }
}

void OLSetupCloudAccountSteps::collectedSyncKeyScanResult(const KFSyncKeyScanResult& result) {
    m_setup->m_currentStep = OLSetupViewController::CloudAccount;
    QPointer<OLSetupViewController> self(m_setup);
    // The data arrives by sync: the new database gets no initial entries.
    m_setup->createDatabaseWithPassword(result.masterPassword(), true, [self, result](bool created) {
        if (!self)
            return;
        // The scanned key is stored only once the database exists. On failure the listeners are
        // told and the set-up stays on this step.
        if (!created) {
            emit self->databaseCreationFinished(false);
            return;
        }
        emit self->databaseCreationFinished(true);
        self->m_cloudAccount->setSyncKeyFromScanResult(result);
    });
}

// Stores the scanned key and picks the next pane from the outcome. A failed cloud login leads to
// the sign-in pane, a different stored key asks whether to overwrite it, and other errors are
// shown before the set-up moves on.
void OLSetupCloudAccountSteps::setSyncKeyFromScanResult(const KFSyncKeyScanResult& result) {
    KFAccountTabViewController* panes = m_setup->m_accountTabViewController;
    bool stored = false;
    Error error;
    // The callback writes to locals by reference and they are read right after the call, so this
    // relies on the helper answering before it returns.
    MVSessionSyncKeyHelper().setSyncKeyUsingScanResult(result, [&](bool ok, const Error& e) {
        stored = ok;
        error = e;
    });
    if (stored) {
        MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
        configuration.setHasSyncKey(true);
        UserDefaults::standard().setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeMorvane"));
        configuration.setSyncServiceType(0);
        // Without an authorization id the scan brought no account with it, so the pane without
        // account details is shown.
        if (result.authorizationId().isEmpty())
            panes->showSuccessWithNoKFAccountInfo();
        else
            panes->showSuccess();
        return;
    }
    if (error.code() == MVSessionSyncKeyHelper::CloudLoginFailed) {
        panes->showSignInWithUsername(QString(), error);
        return;
    }
    QPointer<OLSetupViewController> self(m_setup);
    // Sets the step back to MasterPassword so that nextStep() carries on with what follows the
    // password, leaving the cloud account behind.
    auto moveOn = [self] {
        if (!self)
            return;
        self->m_currentStep = OLSetupViewController::MasterPassword;
        self->nextStep();
    };
    if (error.code() == MVSessionSyncKeyHelper::DifferentSyncKeyStored) {
        MVMacAlertController alert =
            MVMacAlertController::alertWithErrorWithHelpURLKey(error, QStringLiteral("OLSyncKeyWordListHelpURLKey"));
        alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
        // Overwriting deletes the old key together with its changeset data and then runs this
        // method again with the same scan. If the deletion fails, the error is shown and the
        // set-up moves on without the scanned key. Cancel has no handler, so the set-up stays
        // where it is.
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Overwrite"), MVAlertAction::Destructive, [self, result, moveOn] {
                if (!self)
                    return;
                Error deletion;
                if (MVSession::sharedSession().deleteSyncKeyChangesetRemotesAndChangesetDbWithError(&deletion)) {
                    self->m_cloudAccount->setSyncKeyFromScanResult(result);
                } else {
                    self->presentError(deletion);
                    moveOn();
                }
            }));
        alert.presentAlert(m_setup->m_view ? m_setup->m_view->window() : nullptr);
        return;
    }
    m_setup->presentError(error);
    moveOn();
}

void OLSetupCloudAccountSteps::showAccountExists() {
    auto* sheet = new KFAccountExistsWindowController(m_setup->m_view ? m_setup->m_view->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_accountExistsWindowController = sheet;
    QPointer<OLSetupViewController> self(m_setup);
    // open() below returns at once, so the user's choice arrives here. The welcome controls are
    // reset for every result, including a plain close, which does nothing more.
    QObject::connect(sheet, &QDialog::finished, m_setup, [self](int code) {
        if (!self)
            return;
        self->m_accountTabViewController->resetWelcomeControls();
        if (code == KFAccountExistsWindowController::SetupLater) {
            self->accountSetupSkipButtonPressed(1);
        } else if (code == KFAccountExistsWindowController::ScanSyncKey) {
            // Posted so that the sheet finishes closing before the scanning pane comes up.
            MainThread::post([self] {
                if (self)
                    self->m_accountTabViewController->showWelcomeSyncKeyScanning();
            });
        }
    });
    sheet->open();
}

// Turns the last skip code into a name: 2 gives "account", 0 means nothing was skipped, and codes
// above 3 give "unknown".
QString OLSetupCloudAccountSteps::abortLocationName() {
    switch (lastSkip.load()) {
    case 0:
        return QStringLiteral("none");
    case 1:
        return QStringLiteral("intro");
    case 2:
        return QStringLiteral("account");
    case 3:
        return QStringLiteral("subscription");
    default:
        return QStringLiteral("unknown");
    }
}

unsigned OLSetupCloudAccountSteps::lastSkipCode() {
    return lastSkip.load();
}

void OLSetupCloudAccountSteps::setLastSkipCode(unsigned code) {
    lastSkip.store(code);
}
