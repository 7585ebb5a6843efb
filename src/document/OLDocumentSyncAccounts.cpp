// The Keyloft Cloud side of the document's sync accounts: the cloud authorisation at start, the
// account name and user id (stored with the database, else asked of the cloud profile), what
// follows a change of the session client's authorisation, and the unlinking of a service.
#include "document/OLDocumentSyncAccounts.h"

#include "document/OLDocument.h"
#include "document/OLDocumentTexts.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KFSyncStatus.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "sync/OLSyncRules.h"
#include "document/OLDocumentWindowRegistry.h"
#include "sync/OLSyncServiceUnlinker.h"
#include "preferences/PreferenceController.h"
#include "platform/sealbase/SealbaseManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QPointer>
#include <QThreadPool>

namespace {

// No delegate counts as locked, so the account code neither reads nor writes stored names when the
// state is unknown.
bool applicationLocked() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    return !app || app->isLocked();
}

using OLDocumentTexts::tr;

} // namespace

OLDocumentSyncAccounts::OLDocumentSyncAccounts(OLDocument* document) : m_document(document) {}

// Type 3 gives the Drive name and 2 the Dropbox name. Any other value, the cloud's 0 included,
// gives an empty string.
QString OLDocumentSyncAccounts::fileServiceAccountName(int serviceType) const {
    return serviceType == 3 ? m_driveAccountName : serviceType == 2 ? m_dropboxAccountName : QString();
}

// Starts the cloud check and the file services side by side: the check answers through a callback,
// and the file services do not wait for it.
void OLDocumentSyncAccounts::initializeSyncServices() {
    QPointer<OLDocument> guard(m_document);
    MVSession::sharedSession().sessionClient().checkAuthorization([guard, this](int status, const Error&) {
        // Only status 0 goes on; with any other the cloud status is left as it was.
        if (status != 0)
            return;
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusReady());
        // The rest moves to the main thread. The guard is tested first there, because the document
        // may have closed meanwhile, and the sync type is read at that moment, so a service
        // changed since the check began is respected.
        MainThread::post([guard, this] {
            if (guard && m_document->currentSyncType() == QLatin1String("OLSyncTypeMorvane"))
                initializeKeyloftCloudServiceWithCompletion({});
        });
    });
    // Google Drive and Dropbox load their account names through their own clients.
    disconnectDriveScopeIfNeeded();
    initializeFileSyncServices();
}

// Looks the account up only when the client is authorised and no name is known. Otherwise the
// completion runs directly, before this method returns, so callers must be ready for both timings.
void OLDocumentSyncAccounts::initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion) {
    if (MVSession::sharedSession().sessionClient().isAuthorized() && m_keyloftCloudAccountName.isEmpty()) {
        loadKeyloftCloudAccountInfoWithCompletion(std::move(completion));
        return;
    }
    if (completion)
        completion();
}

// Tries three sources in order: the name in memory, the name and user id kept by the session
// manager, and last the cloud profile. The completion carries no result; callers learn of a linked
// account from m_keyloftCloudAccountName or the cloudAccountLinked signal.
void OLDocumentSyncAccounts::loadKeyloftCloudAccountInfoWithCompletion(std::function<void()> completion) {
    if (!m_keyloftCloudAccountName.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    QPointer<OLDocument> guard(m_document);
    MainThread::post([guard, this, completion] {
        // Wraps the completion so that each exit below can call it without testing for an empty
        // function.
        const auto finish = [completion] {
            if (completion)
                completion();
        };
        const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
        // Tested inside the posted step, because the document may close or the application lock
        // between the post and its run.
        if (!guard || applicationLocked() || !manager)
            return finish();
        const QString name = manager->getSyncUsername();
        const QString userId = manager->getKeyloftCloudUserId();
        // Both values are needed. A stored name with an empty user id is not enough and falls
        // through to the profile request, which supplies the pair.
        if (!name.isEmpty() && !userId.isEmpty()) {
            m_keyloftCloudAccountName = name;
            MainThread::post([guard, this, name] {
                if (guard)
                    emit m_document->cloudAccountLinked(name);
            });
            finish();
            manager->setSyncUsername(name);
            return;
        }
        MVSession::sharedSession().sessionClient().requestProfile([guard, this, finish](const QVariantMap& profile,
                                                                                        const Error& error) {
            const QString profileName = profile.value(QString::fromLatin1(MVSessionClientProfileNameKey)).toString();
            const QString profileUser = profile.value(QString::fromLatin1(MVSessionClientProfileUserIdKey)).toString();
            // A profile without a name is treated like an error, but only a real error is logged.
            // The name in memory stays empty, so the next call tries again.
            if (error || profileName.isEmpty()) {
                if (error)
                    qCInfo(lcDocument).noquote() << "The cloud profile could not be loaded:" << error.toString();
                return finish();
            }
            // The reply is handled on the main thread, where the guard is tested before any member
            // is touched.
            MainThread::post([guard, this, finish, profileName, profileUser] {
                if (guard) {
                    m_keyloftCloudAccountName = profileName;
                    const auto current = MVSession::sharedSession().sessionClient().sessionManager();
                    // The application may have locked while the request ran. The name is then kept
                    // in memory and announced, but not stored.
                    if (current && !applicationLocked()) {
                        current->setSyncUsername(profileName);
                        current->setKeyloftCloudUserId(profileUser);
                    }
                    emit m_document->cloudAccountLinked(profileName);
                }
                // Outside the guard test, so the completion still runs when the document has gone.
                finish();
            });
        });
    });
}

// May be called repeatedly, as it is after each unlock: the old observers are removed first, since
// otherwise one notification would be handled several times.
void OLDocumentSyncAccounts::observeCloudAuthorization() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The document is the observer: the lock removes the document's observers.
    center.removeObserver(m_document, MVSessionClientAuthorizedNotification);
    center.removeObserver(m_document, MVSessionClientDeauthorizedNotification);
    // One handler serves both notifications and tells them apart by the name it is given.
    for (const QString& name : {MVSessionClientAuthorizedNotification, MVSessionClientDeauthorizedNotification})
        center.addObserver(name, nullptr, m_document, [this](const Notification& notification) {
            backgroundSyncAuthStatusChanged(notification.name);
        });
}

void OLDocumentSyncAccounts::backgroundSyncAuthStatusChanged(const QString& notificationName) {
    if (notificationName == MVSessionClientDeauthorizedNotification) {
        // The client dropped its sign-in: the cloud account is forgotten here (a Drive or
        // Dropbox account stays linked), and automatic sync waits for a new sign-in.
        keyloftCloudDeauthorized();
        return;
    }
    // An authorised notification is not taken at its word: the overload without arguments asks the
    // client again.
    backgroundSyncAuthStatusChanged();
}

// Forgets the cloud account locally without signing out or touching the chosen sync type;
// unlinkCloudService is the path that signs out.
void OLDocumentSyncAccounts::keyloftCloudDeauthorized() {
    MVLogger::sharedLogger().addTextToLog(QStringLiteral("Keyloft Cloud authorization was dropped; unlinking"));
    m_keyloftCloudAccountName.clear();
    // The stored name can be deleted only while unlocked. With it gone, the next lookup finds no
    // complete pair and asks the cloud profile.
    if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
        manager && !applicationLocked())
        manager->deleteSyncUsername();
    // A halting error that is already set is kept; the unauthorised one is put in only when there
    // is none, so the first cause stays visible.
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    state.setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
    // Automatic sync waits until the user signs in again (the status button offers it).
    if (!state.syncConfiguration().haltingError())
        state.syncConfiguration().setHaltingError(KFCloudHTTPService::unauthorizedError());
    if (m_document->editWindowController())
        m_document->editWindowController()->refreshSyncStatus();
    // The empty name tells listeners that no cloud account is linked any more.
    emit m_document->cloudAccountLinked(QString());
}

// Signs out of the chosen service, then deletes its stored account row and updates the preferences
// pane. Both follow-up steps sit in the completion, so they do not happen when the sign-out fails
// or the service has none.
void OLDocumentSyncAccounts::unlinkCloudService() {
    QPointer<OLDocument> guard(m_document);
    SealbaseManager* manager = m_document->sealbaseManager();
    unlinkCloudServiceWithCompletion([guard, this, manager](const QString& rowName) {
        // The cloud passes an empty row name, as it has no row to delete here. A locked database
        // cannot be written, so the row is left then.
        if (!rowName.isEmpty() && manager && manager->isDatabaseUnlocked()) {
            Error error;
            // A failed delete is only logged, and the pane is still told that the account is
            // unlinked.
            if (!manager->execute(QStringLiteral("DELETE from preferences WHERE name = ?"), {rowName}, &error))
                MVLogger::sharedLogger().addTextToLog(
                    QStringLiteral("The account of the unlinked service stays stored: %1").arg(error.toString()));
        }
        // The completion can arrive from a background thread, as with Dropbox, so the pane is
        // reached through the main thread.
        MainThread::post([guard, this] {
            PreferenceController* preferences =
                guard ? m_document->windowRegistry()->existingPreferenceController() : nullptr;
            // Nothing to refresh when the document is gone or no preferences controller exists;
            // none is created for this.
            if (!preferences)
                return;
            if (OLSyncPreferenceViewController* pane = preferences->syncPane())
                pane->cloudAccountUnlinked();
        });
    });
}

// The completion receives the name of the preferences row to delete, or an empty string when there
// is none. It is not called for services without a sign-in, nor after a failed cloud sign-out.
void OLDocumentSyncAccounts::unlinkCloudServiceWithCompletion(std::function<void(const QString& rowName)> completion) {
    const QString type = UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey);
    const int service = OLSyncRules::serviceTypeForSyncType(type);
    QPointer<OLDocument> guard(m_document);
    switch (service) {
    case 3: // Google Drive: signs out, then the row goes at once.
        // The result of the sign-out is ignored, and the completion runs on the calling thread
        // before this method returns.
        OLSyncServiceUnlinker::unlink(3, [](const Error&) {});
        m_driveAccountName.clear();
        if (completion)
            completion(OLGoogleDriveAccountNameKey);
        return;
    case 2: // Dropbox: the sign-out runs in the background, the row goes after it.
        // The name is cleared here, on the caller's thread; the pool task touches only the
        // completion, so it needs neither `this` nor the guard.
        m_dropboxAccountName.clear();
        QThreadPool::globalInstance()->start([completion] {
            OLSyncServiceUnlinker::unlink(2, [completion](const Error&) {
                if (completion)
                    completion(OLDropboxAccountNameKey);
            });
        });
        return;
    // The cloud is the one service whose result decides: account name, polling and status change
    // only after a sign-out without error.
    case 0:
        OLSyncServiceUnlinker::unlink(0, [guard, this, completion](const Error& error) {
            MainThread::post([guard, this, completion, error] {
                if (!guard)
                    return;
                if (error) {
                    // Nothing changes: the account stays signed in.
                    MVMacAlertController alert(error.localizedDescription(), error.failureReason(),
                                               MVMacAlertController::Critical);
                    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
                    alert.presentAlert(m_document->windowForSheet());
                    return;
                }
                m_keyloftCloudAccountName.clear();
                m_document->stopEndSessionPolling();
                KeyloftSyncState& state = KeyloftSyncState::sharedState();
                // Clears the halting error together with its saved copy, so an error of the old
                // account does not hold up sync after a new sign-in.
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

// Brings the account in line with what the client reports now: a lost authorisation unlinks the
// cloud if it is the chosen service, and a valid one reloads the account and restarts the session
// work.
void OLDocumentSyncAccounts::backgroundSyncAuthStatusChanged() {
    MVSession& session = MVSession::sharedSession();
    if (!session.sessionClient().isAuthorized()) {
        // Only the cloud's own account is forgotten: a lost cloud authorisation says nothing
        // about a Drive or Dropbox account that is the chosen service.
        if (OLSyncRules::serviceTypeForSyncType(UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey)) == 0)
            unlinkCloudService();
        return;
    }
    // Reloading needs an open database; without one the method stops before it clears the name.
    if (!m_document->sealbaseManager() || !m_document->sealbaseManager()->databaseExists() ||
        !m_document->sealbaseManager()->isDatabaseUnlocked())
        return;
    // Must be emptied first: a known name makes the initialisation below skip the lookup, and the
    // new sign-in may belong to another account.
    m_keyloftCloudAccountName.clear();
    QPointer<OLDocument> guard(m_document);
    initializeKeyloftCloudServiceWithCompletion([guard] {
        // Runs on a pool thread so that ending the session does not hold up the caller. Priority 1
        // puts it ahead of queued tasks with the default 0.
        QThreadPool::globalInstance()->start(
            [guard] {
                // Polling is started from the main thread, and only if the document still exists.
                MainThread::post([guard] {
                    if (guard)
                        guard->startEndSessionPolling();
                });
                // While prepareSyncConfiguration is still initialising, the restart is left out;
                // its own completion ends the session.
                if (!KeyloftSyncState::sharedState().syncConfiguration().initializing())
                    MVSession::sharedSession().endSessionAndRestart(true, {});
            },
            1);
    });
}
