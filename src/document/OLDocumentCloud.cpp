// The Keyloft Cloud side of the document: the cloud authorisation at start, the account name
// and user id (stored with the database, else asked of the cloud profile), and what follows
// a change of the session client's authorisation.
#include "document/OLDocument.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/sealbase/SealbaseManager.h"

#include <QPointer>

namespace {

bool applicationLocked() {
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    return !app || app->isLocked();
}

} // namespace

void OLDocument::initializeSyncServices() {
    QPointer<OLDocument> self(this);
    MVSession::sharedSession().sessionClient().checkAuthorization([self](int status, const Error&) {
        if (status != 0)
            return;
        KeyloftSyncState::sharedState().setKeyloftCloudStatus(KFSyncStatus::statusReady());
        MainThread::post([self] {
            if (self && self->m_currentSyncType == QLatin1String("OLSyncTypeMorvane"))
                self->initializeKeyloftCloudService();
        });
    });
    // Google Drive and Dropbox load their account names through their own clients.
    disconnectDriveScopeIfNeeded();
    initializeFileSyncServices();
}

void OLDocument::initializeKeyloftCloudServiceWithCompletion(std::function<void()> completion) {
    if (MVSession::sharedSession().sessionClient().isAuthorized() && m_keyloftCloudAccountName.isEmpty()) {
        loadKeyloftCloudAccountInfoWithCompletion(std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void OLDocument::loadKeyloftCloudAccountInfoWithCompletion(std::function<void()> completion) {
    if (!m_keyloftCloudAccountName.isEmpty()) {
        if (completion)
            completion();
        return;
    }
    QPointer<OLDocument> self(this);
    MainThread::post([self, completion] {
        const auto finish = [completion] {
            if (completion)
                completion();
        };
        const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
        if (!self || applicationLocked() || !manager)
            return finish();
        const QString name = manager->getSyncUsername();
        const QString userId = manager->getKeyloftCloudUserId();
        if (!name.isEmpty() && !userId.isEmpty()) {
            self->m_keyloftCloudAccountName = name;
            MainThread::post([self, name] {
                if (self)
                    emit self->cloudAccountLinked(name);
            });
            finish();
            manager->setSyncUsername(name);
            return;
        }
        MVSession::sharedSession().sessionClient().requestProfile([self, finish](const QVariantMap& profile,
                                                                                 const Error& error) {
            const QString profileName = profile.value(QString::fromLatin1(MVSessionClientProfileNameKey)).toString();
            const QString profileUser = profile.value(QString::fromLatin1(MVSessionClientProfileUserIdKey)).toString();
            if (error || profileName.isEmpty()) {
                if (error)
                    qCInfo(lcDocument).noquote() << "The cloud profile could not be loaded:" << error.toString();
                return finish();
            }
            MainThread::post([self, finish, profileName, profileUser] {
                if (self) {
                    self->m_keyloftCloudAccountName = profileName;
                    const auto current = MVSession::sharedSession().sessionClient().sessionManager();
                    if (current && !applicationLocked()) {
                        current->setSyncUsername(profileName);
                        current->setKeyloftCloudUserId(profileUser);
                    }
                    emit self->cloudAccountLinked(profileName);
                }
                finish();
            });
        });
    });
}

void OLDocument::observeCloudAuthorization() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.removeObserver(this, MVSessionClientAuthorizedNotification);
    center.removeObserver(this, MVSessionClientDeauthorizedNotification);
    for (const QString& name : {MVSessionClientAuthorizedNotification, MVSessionClientDeauthorizedNotification})
        center.addObserver(name, nullptr, this, [this](const Notification& notification) {
            backgroundSyncAuthStatusChanged(notification.name);
        });
}

void OLDocument::backgroundSyncAuthStatusChanged(const QString& notificationName) {
    if (notificationName == MVSessionClientDeauthorizedNotification) {
        // The client dropped its sign-in: the cloud account is forgotten here (a Drive or
        // Dropbox account stays linked), and automatic sync waits for a new sign-in.
        keyloftCloudDeauthorized();
        return;
    }
    backgroundSyncAuthStatusChanged();
}

void OLDocument::keyloftCloudDeauthorized() {
    MVLogger::sharedLogger().addTextToLog(QStringLiteral("Keyloft Cloud authorization was dropped; unlinking"));
    m_keyloftCloudAccountName.clear();
    if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
        manager && !applicationLocked())
        manager->deleteSyncUsername();
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    state.setKeyloftCloudStatus(KFSyncStatus::statusUnauthorized());
    // Automatic sync waits until the user signs in again (the status button offers it).
    if (!state.syncConfiguration().haltingError())
        state.syncConfiguration().setHaltingError(KFCloudHTTPService::unauthorizedError());
    if (m_editWindowController)
        m_editWindowController->refreshSyncStatus();
    emit cloudAccountLinked(QString());
}
