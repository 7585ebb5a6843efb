// Google Drive and Dropbox among the document's sync accounts: sign-in, account names, sign-out.
#include "document/OLDocumentSyncAccounts.h"

#include "document/OLDocument.h"
#include "document/OLDocumentTexts.h"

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
// User defaults flag that disconnectDriveScopeIfNeeded sets as its last step; once it is true,
// later calls return at once.
const QString DisconnectedOldDriveScopeKey = QStringLiteral("OLDisconnectedOldDriveScopeKey");

// Borrowed pointer at file level, so one opener serves the sign-ins of all documents. While it is
// null, signInOpener falls back to the desktop opener.
URLOpener* g_signInOpener = nullptr;

URLOpener& signInOpener() {
    return g_signInOpener ? *g_signInOpener : URLOpener::desktop();
}

// A missing application delegate counts as locked, so the callers below leave the preferences
// table alone in that case too.
bool appLocked() {
    ApplicationDelegate* app = ApplicationDelegate::shared();
    return !app || app->isLocked();
}

using OLDocumentTexts::tr;
} // namespace

void OLDocumentSyncAccounts::setSignInURLOpener(URLOpener* opener) {
    g_signInOpener = opener;
}

void OLDocumentSyncAccounts::initializeFileSyncServices() {
    m_document->syncController()->setAccountNameSource(
        [this](int serviceType) { return fileServiceAccountName(serviceType); });
    // Only the chosen service's sign-in is read from the keyring: the others stay untouched.
    QPointer<OLDocument> guard(m_document);
    const QString type = UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey);
    if (type == QLatin1String("OLSyncTypeDrive"))
        m_document->syncController()->driveSyncManager()->loadAuthorization([guard, this](bool) {
            // The load's result is ignored here. A stored name may be shown even without a valid
            // sign-in, and loadFileServiceAccountName tests isAuthorized before it asks the
            // service.
            if (guard)
                initializeDriveService();
        });
    else if (type == QLatin1String("OLSyncTypeDropbox"))
        m_document->syncController()->dropboxSyncManager()->loadAuthorization([guard, this](bool) {
            if (guard)
                initializeDropboxService();
        });
}

namespace {
// A missing row and a NULL value both come back as an empty string, which the caller reads as no
// name stored.
QString accountNameRow(SealbaseManager* db, const QString& name) {
    const QVariant value = db->scalar(QStringLiteral("SELECT value FROM preferences WHERE name = ?;"), {name});
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// Adds a row without looking for an earlier one, so it is called only after a lookup that gave no
// name or after a delete. A failure is logged and goes no further; the name in memory stays
// usable.
void insertAccountNameRow(SealbaseManager* db, const QString& name, const QString& value) {
    Error error;
    // The database makes the id itself: 16 random bytes written as 32 lower-case hex digits.
    if (!db->execute(QStringLiteral("INSERT INTO preferences (id, scope, name, value) "
                                    "VALUES(lower(hex(randomblob(16))),?,?,?);"),
                     {KeyloftPaths::applicationIdentifier(), name, value}, &error))
        qCWarning(lcApp) << "The account name could not be kept:" << error.toString();
}

// After a new sign-in: the account's one row holds the new name.
void replaceAccountNameRow(SealbaseManager* db, const QString& name, const QString& value) {
    // While locked the table is not touched, and the new name lives only in the member that the
    // caller has set.
    if (appLocked())
        return;
    // The delete has to come first; after the insert it would remove the new row as well.
    db->execute(QStringLiteral("DELETE FROM preferences WHERE name = ?;"), {name});
    insertAccountNameRow(db, name, value);
}

// The pane is told in a later turn of the main thread, so the document and the pane are both
// checked when the posted call runs; either may be absent by then.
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
void OLDocumentSyncAccounts::loadFileServiceAccountName(bool drive) {
    // The document owns this object, so the guard stands for both. It is tested before field is
    // written, because field points at a member of this object.
    QPointer<OLDocument> guard(m_document);
    MainThread::post([guard, this, drive] {
        if (!guard)
            return;
        const QString row = drive ? OLGoogleDriveAccountNameKey : OLDropboxAccountNameKey;
        QString* field = drive ? &m_driveAccountName : &m_dropboxAccountName;
        if (!appLocked()) {
            const QString stored = accountNameRow(m_document->sealbaseManager(), row);
            if (!stored.isEmpty()) {
                *field = stored;
                announceLinked(m_document);
                // A stored name ends the lookup: the service is asked only when the application is
                // locked or no name is stored.
                return;
            }
        }
        MVRemoteStoreSyncManager* service =
            drive ? static_cast<MVRemoteStoreSyncManager*>(m_document->syncController()->driveSyncManager())
                  : m_document->syncController()->dropboxSyncManager();
        if (!service->isAuthorized())
            return;
        // The error is not looked at. An empty name marks a failed request, and then the member,
        // the pane and the table stay as they were.
        service->loadAccountInfo([guard, this, row, field](const QString& name, const Error&) {
            if (!guard || name.isEmpty())
                return;
            *field = name;
            announceLinked(m_document);
            // The lock is tested again because the application may have been locked while the
            // service was answering; the name is then kept in memory only.
            if (!appLocked())
                insertAccountNameRow(m_document->sealbaseManager(), row, name);
        });
    });
}

void OLDocumentSyncAccounts::initializeDriveService() {
    if (m_driveAccountName.isEmpty())
        loadFileServiceAccountName(true);
}

void OLDocumentSyncAccounts::initializeDropboxService() {
    if (m_document->syncController()->dropboxSyncManager()->authorizedClientExists() && m_dropboxAccountName.isEmpty())
        loadDropboxAccountInfo();
}

void OLDocumentSyncAccounts::loadDropboxAccountInfo() {
    loadFileServiceAccountName(false);
}

// Reports the state without starting a sign-in, unlike isFileServiceAuthorized, which is why
// syncItemState can use it to validate menu items. Types other than 3 and 2 give false.
bool OLDocumentSyncAccounts::isFileServiceLinked(int serviceType) const {
    if (serviceType == 3)
        return m_document->syncController()->driveSyncManager()->isDriveAuthorized();
    if (serviceType == 2)
        return m_document->syncController()->dropboxSyncManager()->authorizedClientExists();
    return false;
}

// Tells whether a run may go on now. If the service is not linked, this starts the sign-in, whose
// callback takes the run up again, so a caller that gets false just stops.
bool OLDocumentSyncAccounts::isFileServiceAuthorized(const QString& type) {
    QPointer<OLDocument> guard(m_document);
    if (type == QLatin1String("OLSyncTypeDrive")) {
        MVDriveSyncManager* drive = m_document->syncController()->driveSyncManager();
        if (drive->isDriveAuthorized())
            return true;
        drive->startDriveAuthFromWindow(signInOpener(), [guard, this](const QString& name, const Error& error) {
            if (!guard)
                return;
            if (!name.isEmpty()) {
                // The member and the row are updated before the pane is told, so the new name is
                // in place when the pane reacts and when the sync starts.
                m_driveAccountName = name;
                replaceAccountNameRow(m_document->sealbaseManager(), OLGoogleDriveAccountNameKey, name);
                announceLinked(m_document);
                m_document->startSync();
                return;
            }
            // Neither a name nor an error leaves nothing to report: no alert appears and no sync
            // starts.
            if (!error)
                return;
            MVMacAlertController alert(error.localizedDescription(), error.failureReason(),
                                       MVMacAlertController::Warning);
            alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
            alert.presentAlert(m_document->windowForSheet());
        });
        return drive->isDriveAuthorized();
    }
    if (type == QLatin1String("OLSyncTypeDropbox")) {
        MVDropboxSyncManager* dropbox = m_document->syncController()->dropboxSyncManager();
        if (dropbox->authorizedClientExists())
            return true;
        dropbox->authorizeFromWorkspace(signInOpener(), [guard, this](int result) {
            if (guard)
                dropboxAuthResult(result);
        });
        return false;
    }
    // Only Drive and Dropbox are tested here; other types pass.
    return true;
}

void OLDocumentSyncAccounts::dropboxAuthResult(int result) {
    QPointer<OLDocument> guard(m_document);
    if (result == MVDropboxSyncManager::AuthResultError) {
        qCWarning(lcApp) << "Dropbox Auth Result Error";
    } else if (result == MVDropboxSyncManager::AuthResultSuccess) {
        m_document->syncController()->dropboxSyncManager()->loadAccountInfo(
            [guard, this](const QString& name, const Error&) {
                if (!guard)
                    return;
                if (!name.isEmpty()) {
                    m_dropboxAccountName = name;
                    replaceAccountNameRow(m_document->sealbaseManager(), OLDropboxAccountNameKey, name);
                }
                // The pane hears of the sign-in even when no name came back; the run below,
                // however, needs a name.
                if (OLSyncPreferenceViewController* pane = m_document->preferenceController()->syncPane())
                    pane->dropboxAuthorized();
                if (name.isEmpty())
                    return;
                // Takes up the operation that was pending when the sign-in began: with 3, for
                // example, the restore starts and not a plain sync.
                switch (m_document->syncOperation()) {
                case 1:
                    m_document->startSync();
                    break;
                case 2:
                    m_document->startOverwrite();
                    break;
                case 3:
                    m_document->startRestore();
                    break;
                case 4:
                    m_document->startMerge();
                    break;
                default:
                    qCInfo(lcApp) << "No sync operation appears to be selected";
                    break;
                }
            });
    }
    // Done for every result, errors included, and without waiting for the account name requested
    // above.
    MainThread::post([] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->showMainWindow(); // the browser had the user's attention
    });
}

// The unlinkers are registered under the service types: 0 for the session client, 3 for Drive and
// 2 for Dropbox.
void OLDocumentSyncAccounts::installFileServiceUnlinkers() {
    OLSyncServiceUnlinker::setUnlinker(0, [](OLSyncServiceUnlinker::Done done) {
        MVSession::sharedSession().sessionClient().discardAuthorizationWithCompletion(std::move(done));
    });
    MVSyncController* controller = m_document->syncController();
    OLSyncServiceUnlinker::setUnlinker(3, [controller](OLSyncServiceUnlinker::Done done) {
        // This callback carries no error, so done receives an empty Error, meaning success. An
        // empty done is skipped, since calling an empty std::function throws.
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

// The body runs once per set of user defaults. The flag is written last, so an interruption before
// that point makes the next call repeat the sign-out.
void OLDocumentSyncAccounts::disconnectDriveScopeIfNeeded() {
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolForKey(DisconnectedOldDriveScopeKey))
        return;
    m_document->syncController()->driveSyncManager()->removeLegacyKeychainItemAndSignOut();
    m_driveAccountName.clear();
    if (!appLocked())
        m_document->sealbaseManager()->execute(QStringLiteral("DELETE FROM preferences WHERE name = ?;"),
                                               {OLGoogleDriveAccountNameKey});
    defaults.setBool(DisconnectedOldDriveScopeKey, true);
}
