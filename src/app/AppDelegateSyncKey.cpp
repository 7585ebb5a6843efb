/*
 * Handles both ends of a Sync Key's life on this device: deleting it after a warning, and
 * recording it once setup is complete. Deletion runs through a chain of callbacks, from the alert
 * button to the session wait to a queued call, and each link that uses the delegate depends on a
 * guarded pointer. Both paths keep the stored hasSyncKey flag in step with the key and then
 * refresh the menus.
 */
#include "app/AppDelegate.h"

#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "sync/MVSyncController.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "document/OLDocument.h"
#include "platform/foundation/UserDefaults.h"

#include <QPointer>
#include <QTimer>

namespace {
void postStatistics(int action) {
    MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(action), 3);
}
} // namespace

void AppDelegate::deleteSyncKey() {
    postStatistics(113);
    QPointer<AppDelegate> self(this);
    MVMacAlertController alert(tr("Are you sure you want to delete your Sync Key?"),
                               tr("A single Sync Key is required between all Keyloft instances in order to sync."),
                               MVMacAlertController::Critical);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Delete Sync Key"), MVAlertAction::Destructive, [self] {
        if (!self)
            return;
        MVSessionWaiter::waitWithWindow(self->editWindow(), tr("Delete Sync Key"), [self] {
            // The zero delay puts the deletion off until the waiter's callback has returned to the
            // event loop. With the delegate as context, Qt drops the call if the delegate is
            // destroyed first.
            QTimer::singleShot(0, self, [self] {
                if (!self)
                    return;
                Error error;
                // A failure stops here, so the hasSyncKey flag, the sync key windows and the
                // reminder stay as they were and the menus still match the key. Statistics action
                // 114 is posted only after success, while 113 is posted as soon as the command is
                // chosen.
                if (!MVSession::sharedSession().deleteSyncKeyChangesetRemotesAndChangesetDbWithError(&error)) {
                    self->presentAlertForError(error);
                    return;
                }
                KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(false);
                if (OLDocument* doc = self->document())
                    doc->resetSyncKeyWindows();
                OLBackupSyncKeyReminder::removeReminder();
                postStatistics(114);
                self->validateMenuItems();
            });
        });
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Learn More"), MVAlertAction::Default, [] {
        MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("MVDeleteSyncKeyHelpURLKey"));
        postStatistics(117);
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    alert.presentAlert(editWindow());
}

void AppDelegate::completedOnBoardingThisDeviceAndSyncAfter(bool syncAfter) {
    OLDocument* doc = document();
    // The tests run from left to right, so the manager is asked for its state only when the
    // application is unlocked and both the document and the manager exist.
    const bool unlocked = !m_isLocked && doc && doc->sealbaseManager() && doc->sealbaseManager()->isDatabaseUnlocked();
    // The flag is set only when the helper finds a key. A setup that was not asked to sync
    // afterwards also ends here, without changing anything.
    if (!unlocked || !syncAfter || !MVSessionSyncKeyHelper().syncKeyExists())
        return;
    KeyloftSyncState::sharedState().syncConfiguration().setHasSyncKey(true);
    validateMenuItems();
    // Wi-Fi sync is begun from the mobile device, so the user is told what to do there and the log
    // line below is skipped.
    if (UserDefaults::standard().value(OLSyncTypePreferenceKey).toString() == QLatin1String("OLSyncTypeWiFi")) {
        m_services->runAlert(tr("Start sync using Keyloft on your mobile device"),
                             tr("Keyloft has started a local sync service. To restore your data from iOS or Android, "
                                "launch Keyloft on that device, tap on Sync, then tap Start to launch sync."));
        return;
    }
    // The sync pane signs in or starts the chosen service once it offers that request; the user
    // starts the first sync from the Sync menu until then.
    qCInfo(lcApp) << "Sync key set up; the first sync is started from the Sync menu";
}
