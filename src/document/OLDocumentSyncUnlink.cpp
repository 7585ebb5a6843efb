// Unlinking a sync service, and the reaction to the cloud client's authorisation changes.
#include "document/OLDocument.h"

#include "platform/corekeyloft/KFSyncStatus.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "sync/OLSyncRules.h"
#include "document/OLDocumentWindowRegistry.h"
#include "sync/OLSyncServiceUnlinker.h"
#include "preferences/PreferenceController.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QPointer>
#include <QThreadPool>

// Signs the document out of its chosen sync service and reacts when the cloud's authorisation
// changes. The stored sync type picks the service; its branch clears the account name held in
// memory and hands the completion the name of the preferences row to delete, empty for the cloud.
// The completion given here deletes that row and then refreshes the sync pane. Callbacks may
// arrive on another thread or after the document is gone, so they hold a QPointer and return to
// the main thread before touching it.
void OLDocument::unlinkCloudService() {
    QPointer<OLDocument> self(this);
    SealbaseManager* manager = m_sealbaseManager;
    unlinkCloudServiceWithCompletion([self, manager](const QString& rowName) {
        if (!rowName.isEmpty() && manager && manager->isDatabaseUnlocked()) {
            Error error;
            // A failed delete is only logged, and the pane below is still told of the unlink.
            if (!manager->execute(QStringLiteral("DELETE from preferences WHERE name = ?"), {rowName}, &error))
                MVLogger::sharedLogger().addTextToLog(
                    QStringLiteral("The account of the unlinked service stays stored: %1").arg(error.toString()));
        }
        MainThread::post([self] {
            // Checked again here, since the document or its preferences window may be gone by the
            // time the posted call runs.
            PreferenceController* preferences = self ? self->m_windows->existingPreferenceController() : nullptr;
            if (!preferences)
                return;
            if (OLSyncPreferenceViewController* pane = preferences->syncPane())
                pane->cloudAccountUnlinked();
        });
    });
}

// The completion is not called for every service: the default branch returns without it, and so
// does a cloud sign-out that fails.
void OLDocument::unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion) {
    const QString type = UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey);
    const int service = OLSyncRules::serviceTypeForSyncType(type);
    QPointer<OLDocument> self(this);
    switch (service) {
    case 3: // Google Drive: signs out, then the row goes at once.
        // The result is ignored: the name is cleared and the row goes even if the sign-out reports
        // an error.
        OLSyncServiceUnlinker::unlink(3, [](const Error&) {});
        m_driveAccountName.clear();
        if (completion)
            completion(OLGoogleDriveAccountNameKey);
        return;
    case 2: // Dropbox: the sign-out runs in the background, the row goes after it.
        // Cleared on the calling thread, before the task starts; the task itself uses nothing of
        // the document but the captured completion.
        m_dropboxAccountName.clear();
        QThreadPool::globalInstance()->start([completion] {
            OLSyncServiceUnlinker::unlink(2, [completion](const Error&) {
                if (completion)
                    completion(OLDropboxAccountNameKey);
            });
        });
        return;
    case 0:
        OLSyncServiceUnlinker::unlink(0, [self, completion](const Error& error) {
            // The alert and the document's members belong to the main thread, and self is tested
            // only after the hop there.
            MainThread::post([self, completion, error] {
                if (!self)
                    return;
                if (error) {
                    // Nothing changes: the account stays signed in.
                    MVMacAlertController alert(error.localizedDescription(), error.failureReason(),
                                               MVMacAlertController::Critical);
                    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
                    alert.presentAlert(self->windowForSheet());
                    return;
                }
                // Reached only after a successful sign-out. The empty row name at the end makes
                // the completion of unlinkCloudService skip the delete and only refresh the pane.
                self->m_keyloftCloudAccountName.clear();
                self->stopEndSessionPolling();
                KeyloftSyncState& state = KeyloftSyncState::sharedState();
                state.syncConfiguration().clearHaltingErrorAndRemoveFromUserDefaults();
                state.setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
                if (completion)
                    completion(QString());
            });
        });
        return;
    default: // Desktop WiFi, the local folder, none: nothing to sign out of.
        return;
    }
}

void OLDocument::backgroundSyncAuthStatusChanged() {
    MVSession& session = MVSession::sharedSession();
    if (!session.sessionClient().isAuthorized()) {
        // Only the cloud's own account is forgotten: a lost cloud authorisation says nothing
        // about a Drive or Dropbox account that is the chosen service.
        if (OLSyncRules::serviceTypeForSyncType(UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey)) == 0)
            unlinkCloudService();
        return;
    }
    // Authorised from here on, but without an existing, unlocked database the change is dropped.
    if (!m_sealbaseManager || !m_sealbaseManager->databaseExists() || !m_sealbaseManager->isDatabaseUnlocked())
        return;
    m_keyloftCloudAccountName.clear();
    QPointer<OLDocument> self(this);
    initializeKeyloftCloudServiceWithCompletion([self] {
        // Priority 1 puts this ahead of queued tasks of the default priority 0. The polling is
        // posted back to the main thread, while the session restart stays on the pool thread.
        QThreadPool::globalInstance()->start(
            [self] {
                MainThread::post([self] {
                    if (self)
                        self->startEndSessionPolling();
                });
                // While the sync configuration is still initialising, the session is left running.
                if (!KeyloftSyncState::sharedState().syncConfiguration().initializing())
                    MVSession::sharedSession().endSessionAndRestart(true, {});
            },
            1);
    });
}
