// The document's work after every successful unlock, and what follows it while unlocked: the
// staged autofill websites, the old sync settings, the end-session polling.

#include "document/OLPostLoginStartup.h"

#include "document/OLDocumentTexts.h"
#include "util/ApplicationDelegate.h"
#include "mainwindow/BlockingOperation.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntryCommands.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLAppStateKeys.h"
#include "document/OLDocument.h"
#include "editor/OLEditCategorySheetController.h"
#include "sync/OLEndSessionPoller.h"
#include "document/OLLoginNotifications.h"
#include "document/OLMaintenanceSheets.h"
#include "util/OLPreferenceKeys.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "editor/OLTypesSheetController.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

namespace {
// A stored default that postLogin removes at every unlock, so a value left in the user's settings
// lasts until the next unlock at the latest.
const QString VisualizeConstraintsKey = QStringLiteral("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints");

using OLDocumentTexts::tr;
} // namespace

OLPostLoginStartup::OLPostLoginStartup(OLDocument* document) : m_document(document) {}

// Defined here because the header only forward-declares OLEndSessionPoller, and the unique_ptr
// that owns it needs the complete type to delete it.
OLPostLoginStartup::~OLPostLoginStartup() = default;

QWidget* OLPostLoginStartup::mainWindow() const {
    EditWindowController* main = m_document->editWindowController();
    return main ? main->window() : nullptr;
}

// Runs the steps one after another on the calling thread, and the order matters: what changes data
// or sync settings comes before the lists load, and the selection comes after. The application
// delegate and the main window may both be missing; the steps that need them are then skipped.
void OLPostLoginStartup::postLogin() {
    m_postLoginLog.clear();
    // A name is added after its step has returned, and a skipped step leaves none, so the log
    // shows how far the run came. The drive scope check, the file sync services and the start of
    // the WiFi service add no name of their own.
    const auto step = [this](const char* name) { m_postLoginLog.append(QString::fromLatin1(name)); };
    UserDefaults& defaults = UserDefaults::standard();
    ApplicationDelegate* app = ApplicationDelegate::shared();
    EditWindowController* main = m_document->editWindowController();

    if (app && defaults.boolForKey(OLPreferenceLockWithScreenKey)) {
        app->startObservingScreenNotifications();
        step("screenLockObservation");
    }
    if (app && app->loadAutolockConfiguration()) {
        app->startAutolockTimer();
        step("autolockTimer");
    }
    MVSession& session = MVSession::sharedSession();
    session.startSession();
    session.setApplyDelegate(main);
    step("session");
    // Done before loadData below, so the lists already show the websites added here.
    insertStagedAutoFillWebsitesUsingDM(m_document->sealbaseManager());
    step("stagedAutoFill");
    m_document->prepareSyncConfiguration();
    step("syncConfiguration");
    m_document->disconnectDriveScopeIfNeeded();
    m_document->initializeFileSyncServices();
    // Only the unlock screen is replaced; a window that already shows something else keeps it, and
    // the log then has no "contentView".
    if (main && main->currentScreen() == EditWindowController::Screen::Unlock) {
        main->showContentView();
        step("contentView");
    }
    NotificationCenter::defaultCenter().post(OLApplicationDidUnlockNotification);
    step("didUnlockNotification");
    // Read before loadData, so the selection restored further down is the one from before the
    // lists were loaded again.
    const QString lastGUID = m_document->lastEntryGUID();
    m_document->loadData();
    step("loadData");
    // The service is started here for the WiFi type alone, while the notifications on the next
    // line are observed whatever the sync type is.
    if (m_document->currentSyncType() == QLatin1String("OLSyncTypeWiFi"))
        m_document->syncController()->startSyncService();
    m_document->syncController()->startObservingNotifications();
    step("syncNotifications");
    checkForOldSyncSettings();
    step("legacySyncSettings");
    if (m_document->sealbaseManager()->isOlderThanLastOpened()) {
        warnAboutOlderDatabase();
        step("olderDatabaseWarning");
    }
    if (app && !app->applicationLaunchedAgent() && app->hasOpenFileRequest()) {
        app->respondToOpenFileRequest();
        step("openFileRequest");
    }
    // A requested entry takes the place of the last selected one. The request is copied and
    // cleared before the editor opens, so it serves one unlock and the next one goes back to the
    // last selection.
    if (!m_editEntryAfterLogin.isEmpty()) {
        const QString guid = m_editEntryAfterLogin;
        m_editEntryAfterLogin.clear();
        m_document->editEntryWithGUID(guid);
        step("editRequestedEntry");
    } else {
        m_document->selectEntryWithGUID(lastGUID);
        step("selectLastEntry");
        if (defaults.boolForKey(OLPreferenceDefaultFocusToSearchKey) && !m_loggedInFromSWK) {
            // The focus is set from a posted call, after this method's own work, and the window
            // may be gone by then; the guarded pointer turns the call into nothing in that case.
            QPointer<EditWindowController> controller = main;
            MainThread::post([controller] {
                if (!controller)
                    return;
                controller->validateToolbar();
                controller->activateSearchField();
            });
        }
    }
    defaults.removeObject(VisualizeConstraintsKey);
    startEndSessionPolling();
    step("endSessionPolling");
}

// A whole older copy of the database was put in place of the one last opened here (the file
// alone cannot tell; the version seen last is kept in the user's configuration).
void OLPostLoginStartup::warnAboutOlderDatabase() {
    MVMacAlertController alert(tr("The database is older than the one last opened on this computer."),
                               tr("Changes made since then are not in it. If you did not revert to a backup, the "
                                  "file may have been replaced by an older copy."),
                               MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert(mainWindow());
}

// Turns two old settings, the WiFi listener flag and the Dropbox bookmark, into one sync type.
// Listener alone gives "OLSyncTypeWiFi", bookmark alone gives "OLSyncTypeDropbox" and keeps the
// bookmark as the local folder, and both together ask the user. With neither set nothing is
// touched, so a sync type chosen since then stays.
void OLPostLoginStartup::checkForOldSyncSettings() {
    UserDefaults& defaults = UserDefaults::standard();
    const bool listener = defaults.boolForKey(OLEnableSyncListenerOnStartUpKey);
    const QByteArray bookmark = defaults.dataForKey(MVDropboxURLBookmarkData);
    const bool hasBookmark = !bookmark.isEmpty();
    if (!listener && !hasBookmark)
        return;
    if (listener && !hasBookmark) {
        defaults.setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeWiFi"));
    } else if (hasBookmark && !listener) {
        defaults.setString(OLSyncTypePreferenceKey, QStringLiteral("OLSyncTypeDropbox"));
        defaults.setValue(OLSyncLocalFolderBookmarkDataKey, bookmark);
    } else {
        MVMacAlertController alert(tr("Please choose a default sync service"),
                                   tr("Keyloft has detected previous use of both WiFi and Dropbox sync services—which "
                                      "should be the default? You can change this later in Preferences."),
                                   MVMacAlertController::Informational);
        // Builds the handler of one button. The type is captured as a bare pointer, which holds
        // because the callers pass string literals; a temporary string would be gone when the
        // button is pressed.
        const auto choose = [](const char* type) {
            return [type] { UserDefaults::standard().setString(OLSyncTypePreferenceKey, QString::fromLatin1(type)); };
        };
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Use Desktop WiFi"), MVAlertAction::Default, choose("OLSyncTypeWiFi")));
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Use Dropbox"), MVAlertAction::Default, choose("OLSyncTypeDropbox")));
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Disable Sync"), MVAlertAction::Default, choose("OLSyncTypeNone")));
        alert.presentAlert(mainWindow());
        // Stored whichever button is chosen, so the folder is still known if the user turns to
        // Dropbox later.
        defaults.setValue(OLSyncLocalFolderBookmarkDataKey, bookmark);
    }
    // With both old keys gone the next unlock leaves at the early return above; otherwise it would
    // overwrite a sync type the user has picked in the meantime.
    defaults.removeObject(OLEnableSyncListenerOnStartUpKey);
    defaults.removeObject(MVDropboxURLBookmarkData);
}

// Attaches the staged file to the open database's connection under the same password, copies its
// rows into the entries as fields, then detaches and removes it. Needs an unlocked database, since
// the cached password is the key. Without a staged file it does nothing.
void OLPostLoginStartup::insertStagedAutoFillWebsitesUsingDM(SealbaseManager* manager) {
    const QString path = QFileInfo(manager->databasePath()).dir().filePath(DMStagedAutoFillWebsitesDbName);
    if (!QFileInfo::exists(path))
        return;
    // The part before the first dot: "staged_autofill.db" gives the schema "staged_autofill",
    // which the query below uses as its prefix.
    const QString schemaName = DMStagedAutoFillWebsitesDbName.section(QLatin1Char('.'), 0, 0);
    Error error;
    QString password = manager->cachedPassword().toString();
    const bool attached =
        manager->execute(QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"), {path, schemaName, password}, &error);
    // The plain copy of the password is wiped before the result is looked at, so neither branch
    // leaves it behind.
    wipeString(password);
    if (!attached) {
        qCWarning(lcDocument).noquote() << "The staged autofill file could not be read:" << error.toString();
    } else {
        // The schema name is our own constant, never outside input.
        const SqlRows rows = manager->rowsFor(
            QStringLiteral("SELECT DISTINCT entry_id, type_id, value FROM %1.staged_fields;").arg(schemaName));
        int added = 0;
        // The query is DISTINCT, so a website staged twice for the same entry with the same type
        // is added once. The try block sits inside the loop: an entry that throws is logged and
        // the remaining rows still go in.
        for (const SqlRow& row : rows) {
            try {
                QSharedPointer<DMEntry> entry = DMEntry::entryWithKey(row.value(QStringLiteral("entry_id")).toString());
                // The entry may have been deleted since the website was staged; its row is passed
                // over.
                if (!entry)
                    continue;
                entry->loadBase();
                entry->loadAssociations();
                auto field = QSharedPointer<DMField>::create();
                field->setType_id(row.value(QStringLiteral("type_id")).toString());
                field->setEntry_id(entry->key());
                field->setValue(row.value(QStringLiteral("value")).toString());
                entry->addFieldObject(field);
                entry->save();
                // Counted after the save, so a row that threw or had no entry is not in the logged
                // total.
                ++added;
            } catch (const DataModelException& exception) {
                qCWarning(lcDocument).noquote() << "A staged autofill website was not added:" << exception.reason();
            }
        }
        qCInfo(lcDocument) << "Here's the result of adding the entry -" << added;
        // Detached before the removal below, so the connection no longer holds the file open when
        // it is deleted.
        manager->execute(QStringLiteral("DETACH DATABASE ?"), {schemaName});
    }
    QFile::remove(path);
}

void OLPostLoginStartup::presentedSubitemDidChange(const QString& path) {
    // The file name alone is compared, without its folder; changes to other members of the package
    // end here.
    if (QFileInfo(path).fileName() != DMStagedAutoFillWebsitesDbName)
        return;
    // While locked the file waits for the next unlock.
    if (!m_document->sealbaseManager()->isDatabaseUnlocked())
        return;
    insertStagedAutoFillWebsitesUsingDM(m_document->sealbaseManager());
    // Loaded again: the lists show the document's categories, which the user may have
    // changed since the unlock.
    m_document->loadData();
}

// Makes the poller on first use and hands out the same one afterwards. It stays owned by this
// object, which is why its callback may capture `this`.
OLEndSessionPoller* OLPostLoginStartup::endSessionPoller() {
    if (!m_endSessionPoller) {
        m_endSessionPoller = std::make_unique<OLEndSessionPoller>();
        // Gates 3 to 8 of the polling, in their order.
        m_endSessionPoller->setBusyReason([this]() -> QString {
            if (m_document->m_maintenanceSheets && m_document->m_maintenanceSheets->isIntegrityCheckRunning())
                return QStringLiteral("Integrity Checker running");
            if (m_document->m_maintenanceSheets && m_document->m_maintenanceSheets->isRekeyUnderway())
                return QStringLiteral("Rekey underway");
            EditWindowController* main = m_document->editWindowController();
            // The remaining reasons are all states of the main window, so without one there is
            // nothing left to wait for.
            if (!main)
                return QString();
            if (main->isEditing())
                return QStringLiteral("EditWindowController isEditing");
            EntryCommands* commands = main->commands();
            if (commands && commands->editCategorySheetController() &&
                commands->editCategorySheetController()->window()->isVisible())
                return QStringLiteral("Category sheet is visible");
            if (main->content() && main->content()->blockingOperation() &&
                main->content()->blockingOperation()->inProgress())
                return QStringLiteral("Blocking operation in progress");
            if (commands && commands->typesSheetController() &&
                commands->typesSheetController()->typesSheet()->isVisible())
                return QStringLiteral("Type sheet is visible");
            return QString();
        });
    }
    return m_endSessionPoller.get();
}

void OLPostLoginStartup::startEndSessionPolling() {
    // The start is posted to the main thread and may run after this object, and the poller with
    // it, has been destroyed; the guarded pointer covers that.
    QPointer<OLEndSessionPoller> poller = endSessionPoller();
    MainThread::post([poller] {
        if (poller)
            poller->start();
    });
}

// Asks the member and not endSessionPoller(), so that stopping does not create a poller that was
// never started.
void OLPostLoginStartup::stopEndSessionPolling() {
    if (m_endSessionPoller)
        m_endSessionPoller->stop();
}

// The file is deleted on a pool thread to keep the disk work off the main thread. The flag in the
// user defaults is set once the file is gone or was never there; after a failed removal it stays
// unset, so the next call tries again.
void OLPostLoginStartup::deleteRollbackDatabaseInOldLocationIfPresent() {
    const QString folder = m_document->orlithContainerDirectory();
    if (folder.isEmpty() || UserDefaults::standard().boolForKey(OLDeletedLegacyRollbackDatabase))
        return;
    const QString path = QDir(folder).filePath(QStringLiteral("orlith.db.rollback"));
    // Copied into the worker but looked into only after the hop back to the main thread, where the
    // document may already be closed.
    QPointer<OLDocument> self(m_document);
    QThreadPool::globalInstance()->start(
        [self, path] {
            QFile file(path);
            // exists() follows links and is false for one whose target is missing, so the link is
            // asked for separately; a dangling link is then removed too and not taken for an
            // absent file.
            if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
                UserDefaults::standard().setBool(OLDeletedLegacyRollbackDatabase, true);
                return;
            }
            if (file.remove()) {
                UserDefaults::standard().setBool(OLDeletedLegacyRollbackDatabase, true);
                return;
            }
            const QString reason = file.errorString();
            // Alerts belong to the main thread. The reason was copied out first because the QFile
            // lives only as long as the worker's function.
            MainThread::post([self, reason] {
                QWidget* window =
                    self && self->editWindowController() ? self->editWindowController()->window() : nullptr;
                MVMacAlertController alert(tr("Error removing legacy rollback database"), reason,
                                           MVMacAlertController::Warning);
                alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default, [] {}));
                alert.presentAlert(window);
            });
        },
        QThread::LowPriority);
}

// Shows the agent set-up once, and only when no other prompt came up after the unlock. The early
// returns leave the getting-started flag as it is, so a later unlock can still show it.
void OLPostLoginStartup::windowControllerPostLoginPromptsComplete(bool promptShown) {
    if (promptShown)
        return;
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    if (app && app->buildVariant() == 2)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.boolForKey(OLDocument::DisplayGettingStartedKey))
        return;
    // Cleared before the set-up is shown, so a second call while it is open finds the flag off.
    defaults.setBool(OLDocument::DisplayGettingStartedKey, false);
    m_document->showSidewickAgentSetup();
}
