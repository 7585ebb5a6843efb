// The Keyloft Cloud path of the sync controller: the session runs the operation; the
// controller checks a restore first and shows the outcome itself.
#include "sync/MVSyncController.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <QThreadPool>

namespace {
// Runs an operation by ending and restarting the session, with no file transport involved.
// startCloud records the operation in the shared sync configuration, from which runCloudOperation
// reads it on a worker thread, and finishCloudOperation shows the result on the main thread. A
// restore first asks whether the cloud holds changesets; if not, the state saved at the start is
// put back and the session is left running. Both endings return the operation to 1, lower the
// in-progress flag and tell the delegate. Alerts name a stored support address, or a built-in one
// if none is stored.
QString supportAddress() {
    const QString stored = UserDefaults::standard().stringForKey(QStringLiteral("OLSupportEmailAddressKey"));
    return stored.isEmpty() ? QStringLiteral("support@keyloft.example.org") : stored;
}
} // namespace

void MVSyncController::startCloud() {
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    MVSyncConfiguration& configuration = state.syncConfiguration();
    MVSession& session = MVSession::sharedSession();
    configuration.setOperation(m_syncOperation);
    // The halting error and the status are saved before the next lines clear them, because a
    // restore that is called off has to put them back. The error is read only if it is a halting
    // one.
    const bool keptHalting = session.isLastErrorHaltingError();
    const Error keptError = keptHalting ? session.lastError() : Error();
    configuration.clearHaltingErrorAndRemoveFromUserDefaults();
    const KFSyncStatus keptStatus = state.keyloftCloudStatus();
    state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
    // Detaches the file transport of an earlier run, so that cancelSyncOperation and pulledChanges
    // do not turn to it.
    m_inUse = nullptr;
    // Operations other than a restore (3) need no data in the cloud and go ahead without the
    // check.
    if (m_syncOperation != 3) {
        runCloudOperation();
        return;
    }
    session.sessionClient().checkForNewChangesetsWithCompletion(
        [this, keptHalting, keptError, keptStatus](const MVCloudChangesetCheck& check) {
            // The check itself can succeed and still find nothing: with hwm 0 the restore is
            // refused with the "No data available" text.
            if (check.success && check.hwm >= 1) {
                runCloudOperation();
                return;
            }
            // A check that could not be made is not an empty cloud: its error is shown instead.
            const QString text = check.success || !check.error ? tr("No data available in Keyloft Cloud.")
                                                               : check.error.localizedDescription();
            // Undoes what startCloud changed, on the main thread. The delegate hears of the end
            // before the alert is presented.
            MainThread::post([this, keptHalting, keptError, keptStatus, text] {
                KeyloftSyncState& state = KeyloftSyncState::sharedState();
                if (keptHalting)
                    MVSession::sharedSession().setLastError(keptError, true);
                state.syncConfiguration().setOperation(1);
                state.setKeyloftCloudStatus(keptStatus);
                m_syncOperation = 1;
                setSyncInProgress(false);
                if (m_delegate)
                    m_delegate->syncControllerDidEndCloudOperation(this);
                presentCloudAlert(tr("Restore Failed"), text);
            });
        });
}

void MVSyncController::runCloudOperation() {
    QThreadPool::globalInstance()->start(
        [this] {
            // Read from the shared configuration, where startCloud stored it before this work was
            // queued.
            const int operation = KeyloftSyncState::sharedState().syncConfiguration().operation();
            NotificationCenter::defaultCenter().post(
                MVSessionNotifyUserOfLongRunningSyncNotificationKey, nullptr,
                {{QStringLiteral("text"), tr("A %1 operation may take some time, please wait")
                                              .arg(MVSessionSyncManager::nameForOperation(operation))}});
            MVSession::sharedSession().endSessionAndRestart(true, [this](bool success) {
                // Lowered here, ahead of the posted finish, so the flag is already down when the
                // result is shown.
                setSyncInProgress(false);
                MainThread::post([this, success] { finishCloudOperation(success); });
            });
        },
        QThread::HighPriority);
}

void MVSyncController::finishCloudOperation(bool success) {
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    // Taken first, since m_syncOperation is set back to 1 further down and the alerts must name
    // the operation that ran.
    const QString action = MVSessionClient::operationActionWithServiceNameForOperation(m_syncOperation);
    state.setKeyloftCloudStatus(state.keyloftCloudStatus());
    MVSession& session = MVSession::sharedSession();
    if (success) {
        presentCloudAlert(tr("%1 completed successfully").arg(action), {});
    } else if (session.userCanceled()) {
        // A cancel by the user is logged without an alert. It is tested before the last error is
        // looked at, so it is not presented as a failure.
        MVLogger::sharedLogger().addTextToLog(QStringLiteral("User canceled advanced sync operation"));
    } else {
        const Error error = session.lastError();
        presentCloudAlert(
            tr("An error occurred when attempting to %1").arg(action),
            error ? error.localizedDescription()
                  : tr("Please retry the operation. If the problem continues, contact %1.").arg(supportAddress()));
    }
    // Both copies of the operation are reset, the controller's and the configuration's, before the
    // delegate is told.
    m_syncOperation = 1;
    state.syncConfiguration().setOperation(1);
    if (m_delegate)
        m_delegate->syncControllerDidEndCloudOperation(this);
}

void MVSyncController::presentCloudAlert(const QString& title, const QString& text) {
    // The log gets the title alone when there is no text, otherwise "title: text"; it is written
    // before the alert comes up.
    MVLogger::sharedLogger().addTextToLog(text.isEmpty() ? title : title + QStringLiteral(": ") + text);
    MVMacAlertController alert(title, text, MVMacAlertController::Informational);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert();
}
