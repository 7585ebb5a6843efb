// Google Drive and Dropbox in the document: sign-in, account names, sign-out.

#include "document/OLDocument.h"

#include "util/ApplicationDelegate.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVDriveSyncManager.h"
#include "platform/corekeyloft/MVDropboxSyncManager.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "preferences/OLSyncPreferenceViewController.h"
#include "sync/OLSyncServiceUnlinker.h"
#include "preferences/PreferenceController.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/foundation/UserDefaults.h"

#include <QPointer>

namespace {
const QString DisconnectedOldDriveScopeKey = QStringLiteral("OLDisconnectedOldDriveScopeKey");

// One opener for all documents, not owned here. While it is null, sign-ins use the desktop opener.
// signInOpener() hands out a reference to it, so the object must live as long as a sign-in may use
// it.
URLOpener* g_signInOpener = nullptr;

URLOpener& signInOpener() {
    return g_signInOpener ? *g_signInOpener : URLOpener::desktop();
}

// Without an application delegate the answer is "locked", so code running before it exists or
// after it has gone keeps away from the database. Each access to the preferences table in this
// code depends on this test.
bool appLocked() {
    ApplicationDelegate* app = ApplicationDelegate::shared();
    return !app || app->isLocked();
}
} // namespace

void OLDocument::setSignInURLOpener(URLOpener* opener) {
    g_signInOpener = opener;
}

void OLDocument::initializeFileSyncServices() {
    // The source reads the fields when it is called, so names loaded later are seen: 3 gives the
    // Drive name, 2 the Dropbox name, other codes an empty string. It holds a plain this, so it
    // must not be called once the document is gone.
    m_syncController->setAccountNameSource([this](int serviceType) {
        return serviceType == 3 ? m_driveAccountName : serviceType == 2 ? m_dropboxAccountName : QString();
    });
    // Only the chosen service's sign-in is read from the keyring: the others stay untouched.
    QPointer<OLDocument> self(this);
    const QString type = UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey);
    // The loaded flag is ignored, because the initialize methods and what they call check
    // authorization themselves before asking a service. With another type stored, neither sign-in
    // is loaded.
    if (type == QLatin1String("OLSyncTypeDrive"))
        m_syncController->driveSyncManager()->loadAuthorization([self](bool) {
            if (self)
                self->initializeDriveService();
        });
    else if (type == QLatin1String("OLSyncTypeDropbox"))
        m_syncController->dropboxSyncManager()->loadAuthorization([self](bool) {
            if (self)
                self->initializeDropboxService();
        });
}

namespace {
// A missing row and a NULL value both come back as an empty string, which the caller takes as "no
// name stored".
QString accountNameRow(SealbaseManager* db, const QString& name) {
    const QVariant value = db->scalar(QStringLiteral("SELECT value FROM preferences WHERE name = ?;"), {name});
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// The caller must have checked that the application is unlocked. A failed insert is only logged,
// and the name in the document's field stays usable. The id is 16 random bytes written as 32 hex
// digits.
void insertAccountNameRow(SealbaseManager* db, const QString& name, const QString& value) {
    Error error;
    if (!db->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) "
                                    "VALUES(lower(hex(randomblob(16))),?,?,?);"),
                     {KeyloftPaths::applicationIdentifier(), name, value}, &error))
        qCWarning(lcApp) << "The account name could not be kept:" << error.toString();
}

// After a new sign-in: the account's one row holds the new name.
void replaceAccountNameRow(SealbaseManager* db, const QString& name, const QString& value) {
    if (appLocked())
        return;
    // The insert takes a fresh id and does not replace a row, so the old one goes first; otherwise
    // a later read could still find the previous account's name.
    db->execute(QStringLiteral("DELETE FROM preferences WHERE name = ?;"), {name});
    insertAccountNameRow(db, name, value);
}

// Posted to the main thread because it touches the preference pane. The document may be gone by
// the time it runs, and the pane may not exist, so both are tested.
void announceLinked(OLDocument* document) {
    MainThread::post([self = QPointer<OLDocument>(document)] {
        if (!self)
            return;
        if (OLSyncPreferenceViewController* pane = self->preferenceController()->syncPane())
            pane->cloudAccountLinked();
    });
}
} // namespace

// Both services alike: the stored row when unlocked, otherwise the service is asked and the
// name kept in a new row (while unlocked).
void OLDocument::loadFileServiceAccountName(bool drive) {
    QPointer<OLDocument> self(this);
    MainThread::post([self, drive] {
        if (!self)
            return;
        const QString row = drive ? OLGoogleDriveAccountNameKey : OLDropboxAccountNameKey;
        // The row key and the field are chosen together, so one body serves both services: true
        // pairs the Drive key with m_driveAccountName, false the Dropbox key with
        // m_dropboxAccountName.
        QString OLDocument::*field = drive ? &OLDocument::m_driveAccountName : &OLDocument::m_dropboxAccountName;
        if (!appLocked()) {
            const QString stored = accountNameRow(self->m_sealbaseManager, row);
            if (!stored.isEmpty()) {
                (*self).*field = stored;
                announceLinked(self);
                return;
            }
        }
        // The two managers have different types, so one side is cast to the shared base to give
        // the conditional a common type.
        MVRemoteStoreSyncManager* service =
            drive ? static_cast<MVRemoteStoreSyncManager*>(self->m_syncController->driveSyncManager())
                  : self->m_syncController->dropboxSyncManager();
        if (!service->isAuthorized())
            return;
        service->loadAccountInfo([self, row, field](const QString& name, const Error&) {
            // The error is not looked at: an empty name stands for failure and leaves field, row
            // and pane as they were.
            if (!self || name.isEmpty())
                return;
            (*self).*field = name;
            announceLinked(self);
            // The lock is tested again because it may have changed while the service was
            // answering. When locked, the name is kept in memory only.
            if (!appLocked())
                insertAccountNameRow(self->m_sealbaseManager, row, name);
        });
    });
}

// A name already known is not loaded again. Drive's authorization is not asked here, so a stored
// name is shown without that check.
void OLDocument::initializeDriveService() {
    if (m_driveAccountName.isEmpty())
        loadFileServiceAccountName(true);
}

void OLDocument::initializeDropboxService() {
    // Unlike Drive, Dropbox must have an authorized client before even the stored name is loaded.
    if (m_syncController->dropboxSyncManager()->authorizedClientExists() && m_dropboxAccountName.isEmpty())
        loadDropboxAccountInfo();
}

void OLDocument::loadDropboxAccountInfo() {
    loadFileServiceAccountName(false);
}

// Only a query: it starts no sign-in, unlike isFileServiceAuthorized. Codes other than 3 and 2
// count as not linked.
bool OLDocument::isFileServiceLinked(int serviceType) const {
    if (serviceType == 3)
        return m_syncController->driveSyncManager()->isDriveAuthorized();
    if (serviceType == 2)
        return m_syncController->dropboxSyncManager()->authorizedClientExists();
    return false;
}

// More than a question: when the service is not authorized yet, this starts its sign-in. The
// outcome then arrives in the callback, which goes on with the sync itself, so a caller given
// false need not ask again.
bool OLDocument::isFileServiceAuthorized(const QString& type) {
    QPointer<OLDocument> self(this);
    if (type == QLatin1String("OLSyncTypeDrive")) {
        MVDriveSyncManager* drive = m_syncController->driveSyncManager();
        if (drive->isDriveAuthorized())
            return true;
        drive->startDriveAuthFromWindow(signInOpener(), [self](const QString& name, const Error& error) {
            if (!self)
                return;
            // The name decides success and is tested before the error. The field and the row are
            // set before startSync, so the sync begins with the new name in place. No name and no
            // error ends quietly, without an alert.
            if (!name.isEmpty()) {
                self->m_driveAccountName = name;
                replaceAccountNameRow(self->m_sealbaseManager, OLGoogleDriveAccountNameKey, name);
                announceLinked(self);
                self->startSync();
                return;
            }
            if (!error)
                return;
            MVMacAlertController alert(error.localizedDescription(), error.failureReason(),
                                       MVMacAlertController::Warning);
            alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
            alert.presentAlert(self->windowForSheet());
        });
        // Asked again, so a sign-in that finished within the call above is reported as true.
        return drive->isDriveAuthorized();
    }
    if (type == QLatin1String("OLSyncTypeDropbox")) {
        MVDropboxSyncManager* dropbox = m_syncController->dropboxSyncManager();
        if (dropbox->authorizedClientExists())
            return true;
        dropbox->authorizeFromWorkspace(signInOpener(), [self](int result) {
            if (self)
                self->dropboxAuthResult(result);
        });
        return false;
    }
    // Types other than Drive and Dropbox need no file service sign-in, so they do not hold the
    // caller back.
    return true;
}

// Success leads to asking for the account name, and only a name that arrives lets the chosen
// operation start. The main window is brought up after any result, without waiting for that name.
void OLDocument::dropboxAuthResult(int result) {
    QPointer<OLDocument> self(this);
    if (result == MVDropboxSyncManager::AuthResultError) {
        qCWarning(lcApp) << "Dropbox Auth Result Error";
    } else if (result == MVDropboxSyncManager::AuthResultSuccess) {
        m_syncController->dropboxSyncManager()->loadAccountInfo([self](const QString& name, const Error&) {
            if (!self)
                return;
            if (!name.isEmpty()) {
                self->m_dropboxAccountName = name;
                replaceAccountNameRow(self->m_sealbaseManager, OLDropboxAccountNameKey, name);
            }
            // The pane hears of the sign-in even when no name came back; only the sync operation
            // below needs one.
            if (OLSyncPreferenceViewController* pane = self->preferenceController()->syncPane())
                pane->dropboxAuthorized();
            if (name.isEmpty())
                return;
            // The operation is read now and not when sign-in began, so a choice made in between
            // counts. With 2 selected, for example, an overwrite starts; a value outside 1 to 4 is
            // only logged.
            switch (self->syncOperation()) {
            case 1:
                self->startSync();
                break;
            case 2:
                self->startOverwrite();
                break;
            case 3:
                self->startRestore();
                break;
            case 4:
                self->startMerge();
                break;
            default:
                qCInfo(lcApp) << "No sync operation appears to be selected";
                break;
            }
        });
    }
    MainThread::post([] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->showMainWindow(); // the browser had the user's attention
    });
}

void OLDocument::installFileServiceUnlinkers() {
    OLSyncServiceUnlinker::setUnlinker(0, [](OLSyncServiceUnlinker::Done done) {
        MVSession::sharedSession().sessionClient().discardAuthorizationWithCompletion(std::move(done));
    });
    // Copied to a local so that the unlinkers capture the controller and not the document. They
    // stay registered after this call, so the controller must outlive their use.
    MVSyncController* controller = m_syncController;
    OLSyncServiceUnlinker::setUnlinker(3, [controller](OLSyncServiceUnlinker::Done done) {
        // This completion carries no error, so an empty Error is passed on as success. done may be
        // an empty function, and calling that would throw.
        controller->driveSyncManager()->unlinkGoogleDrive([done] {
            if (done)
                done(Error());
        });
    });
    OLSyncServiceUnlinker::setUnlinker(2, [controller](OLSyncServiceUnlinker::Done done) {
        controller->dropboxSyncManager()->unlinkAndResetClients([done] {
            if (done)
                done(Error());
        });
    });
}

// Runs once per user defaults: the flag is set as the last step, so a run broken off earlier is
// repeated next time.
void OLDocument::disconnectDriveScopeIfNeeded() {
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolForKey(DisconnectedOldDriveScopeKey))
        return;
    m_syncController->driveSyncManager()->removeLegacyKeychainItemAndSignOut();
    // Emptied as well as the row, because initializeDriveService skips loading while a name is
    // still held.
    m_driveAccountName.clear();
    if (!appLocked())
        m_sealbaseManager->execute(QStringLiteral("DELETE FROM preferences WHERE name = ?;"),
                                   {OLGoogleDriveAccountNameKey});
    defaults.setBool(DisconnectedOldDriveScopeKey, true);
}
