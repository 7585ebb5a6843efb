// The document's side of a manual sync: the commands, the questions before a run, the hand-over
// of the session to the transport, the sheet while it runs and the alerts and reload at its end.
#include "document/OLDocumentSyncCoordinator.h"

#include "document/OLDocument.h"
#include "document/OLDocumentTexts.h"

#include "util/ApplicationDelegate.h"
#include "info/CloudPitchPopoverController.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EditWindowSync.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVLogger.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "platform/corekeyloft/MVSessionSyncManager.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "sync/MVSyncController.h"
#include "document/MVSyncSheetController.h"
#include "platform/foundation/MainThread.h"
#include "mainwindow/MainWindowValidation.h"
#include "platform/foundation/NotificationCenter.h"
#include "sync/OLSyncRules.h"
#include "mainwindow/SyncStatusButton.h"
#include "platform/foundation/UserDefaults.h"

#include <QLocale>
#include <QPointer>

namespace {

QString storedSyncType() {
    return UserDefaults::standard().stringForKey(OLSyncTypePreferenceKey);
}

// Names for the log and for the overwrite button. The plain sync, 1, has no case of its own and
// shares the default with unknown values.
QString operationName(int operation) {
    switch (operation) {
    case 2:
        return QStringLiteral("Overwrite");
    case 3:
        return QStringLiteral("Restore");
    case 4:
        return QStringLiteral("Merge");
    default:
        return QStringLiteral("Sync");
    }
}

// The statistics record of a manual run: the service, the pending operation and the action
// (14 asked, 15 started, 16 refused with the error, 17 cancelled by the user).
void postSyncStatistics(int action, int operation, const Error& error = Error()) {
    // An unknown service name and an operation of 0 or less are sent as null values, so the record
    // keeps the same three keys in each case; the error key is added only when there is an error.
    const QString name = OLSyncRules::syncTypeName(storedSyncType());
    QVariantMap record{{QStringLiteral("sync_type"), name.isEmpty() ? QVariant() : QVariant(name)},
                       {QStringLiteral("operation"),
                        operation > 0 ? QVariant(MVSessionSyncManager::nameForOperation(operation)) : QVariant()},
                       {QStringLiteral("action"), MVStatisticsMessenger::nameForStatisticsAction(action)}};
    if (error)
        record.insert(QStringLiteral("error"),
                      QVariantMap{{QStringLiteral("domain"), error.domain()},
                                  {QStringLiteral("code"), error.code()},
                                  {QStringLiteral("description"), error.localizedDescription()},
                                  {QStringLiteral("reason"), error.failureReason()}});
    MVStatisticsMessenger::sharedMessenger().postObject(record, 3);
}

using OLDocumentTexts::tr;

// A key counts only at its full length of 32 bytes. A missing session manager, an empty key or a
// shorter one all mean that the key still has to be set up.
bool sessionHasSyncKey() {
    const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
    return manager && manager->getSyncKey().size() == 32;
}
} // namespace

OLDocumentSyncCoordinator::OLDocumentSyncCoordinator(OLDocument* document) : m_document(document) {}

OLDocumentSyncCoordinator::~OLDocumentSyncCoordinator() = default;

QString OLDocumentSyncCoordinator::directoryURLForTemporaryDocuments() {
    return m_document->orlithContainerDirectory();
}

// Creates the sheet controller on first use and connects its cancel signal in the same step, so
// the connection is made once however often this is called. Code that only wants to close the
// sheet reads m_syncSheetController directly and so avoids creating one.
MVSyncSheetController* OLDocumentSyncCoordinator::syncSheetController() {
    if (!m_syncSheetController) {
        m_syncSheetController = std::make_unique<MVSyncSheetController>(m_document->syncController());
        QObject::connect(m_syncSheetController.get(), &MVSyncSheetController::cancelRequested, m_document,
                         [this] { cancelSync(); });
    }
    return m_syncSheetController.get();
}

void OLDocumentSyncCoordinator::cancelSync() {
    // A cancel that arrives when no sync is running, for instance just after the run has ended, is
    // ignored and leaves neither a log line nor a statistics record.
    if (m_document->syncController() && m_document->syncController()->syncInProgress()) {
        MVLogger::sharedLogger().addTextToLog(QStringLiteral("Sync canceled by the user"));
        m_document->syncController()->cancelSyncOperation();
        postSyncStatistics(17, int(m_syncOperation));
    }
}

// Turns a menu tag into the pending operation and starts it. Tag 23 first asks which copy wins a
// conflict, except with Keyloft Cloud, and the operation is stored only after an answer, so Cancel
// leaves the pending operation unchanged.
void OLDocumentSyncCoordinator::selectSyncOperation(int tag) {
    const auto passThrough = [this, tag] {
        // A tag without an operation gives 0, and the operation already pending is then kept and
        // started.
        if (const int operation = OLSyncRules::operationForTag(tag))
            m_syncOperation = operation;
        startSync();
    };
    if (tag != 23 || m_document->currentSyncType() == QLatin1String("OLSyncTypeMorvane")) {
        passThrough();
        return;
    }
    MVMacAlertController alert(tr("Please select the primary data source to keep in the event of a merge conflict"),
                               tr("In the case of an ambiguous merge conflict that Keyloft cannot resolve "
                                  "automatically, which copy of the data do you want to keep?"),
                               MVMacAlertController::Informational);
    QPointer<OLDocument> guard(m_document);
    alert.addAction(
        MVAlertAction::actionWithTitle(tr("This Device"), MVAlertAction::Default, [guard, this, passThrough] {
            if (guard) {
                // The authority is set before the run starts: 1 keeps this device's copy in a
                // conflict, 2 in the other button keeps the service's copy.
                m_document->syncController()->setConflictAuthority(1);
                passThrough();
            }
        }));
    alert.addAction(MVAlertAction::actionWithTitle(m_document->syncController()->serviceName(), MVAlertAction::Default,
                                                   [guard, this, passThrough] {
                                                       if (guard) {
                                                           m_document->syncController()->setConflictAuthority(2);
                                                           passThrough();
                                                       }
                                                   }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    alert.presentAlert(m_document->windowForSheet());
}

// The gate before a run. The tests go in order: halting error, sync key, authorisation; the first
// that fails ends the call, and its dialog or sign-in may lead back here later. m_syncOperation is
// left alone meanwhile, so the chosen operation survives the detour.
void OLDocumentSyncCoordinator::startSync() {
    // An error that halts sync holds every run off until the user resumes.
    if (KeyloftSyncState::sharedState().syncConfiguration().haltingError()) {
        SyncStatusButton::presentAlertForHaltingError(m_document->windowForSheet());
        return;
    }
    if (!sessionHasSyncKey()) {
        // The key setup takes over from here; true is passed where the alert at the end of a
        // failed run passes false.
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->setupSyncKeyAndSync(true);
        return;
    }
    // A false answer means that isAuthorized has already put up an alert or begun a sign-in, so
    // nothing more is reported here.
    if (!isAuthorized(storedSyncType()))
        return;
    // Overwrite, restore and merge ask for confirmation before they reach performSync; a plain
    // sync goes there directly.
    switch (m_syncOperation) {
    case 2:
        startOverwrite();
        break;
    case 3:
        startRestore();
        break;
    case 4:
        startMerge();
        break;
    default:
        performSync();
        break;
    }
}

// For a local folder this does more than test: it also hands the resolved path to the controller,
// so it has to run before each sync that uses the folder. For Drive and Dropbox it may open a
// sign-in.
bool OLDocumentSyncCoordinator::isAuthorized(const QString& type) {
    if (type == QLatin1String("OLSyncTypeLocalFolder")) {
        const QByteArray data = UserDefaults::standard().dataForKey(OLSyncLocalFolderBookmarkDataKey);
        if (data.isEmpty()) {
            presentLocalFolderError(tr("Keyloft needs your permission to access your sync folder."));
            return false;
        }
        // Starts as true so that the folder passes only if resolve clears the flag. A folder that
        // resolves but is stale is refused like a missing one, and the user is asked to choose
        // again.
        bool stale = true;
        const QString folder = OLSyncFolderBookmark::resolve(data, &stale);
        if (folder.isEmpty() || stale) {
            presentLocalFolderError(tr("Your sync folder appears to have been moved since the last sync."));
            return false;
        }
        m_document->syncController()->setLocalSyncFolderURL(folder);
        return true;
    }
    if (type == QLatin1String("OLSyncTypeDrive") || type == QLatin1String("OLSyncTypeDropbox"))
        return m_document->syncAccounts()->isFileServiceAuthorized(type);
    // Keyloft Cloud authorises through its own client; Desktop WiFi and none pass and the
    // controller refuses them.
    return true;
}

// Offers to choose a folder and, once a bookmark for it is stored, goes back through startSync,
// where isAuthorized resolves the new bookmark and the other tests are repeated.
void OLDocumentSyncCoordinator::presentLocalFolderError(const QString& description) {
    MVMacAlertController alert(description, tr("Would you like to choose a sync folder now?"),
                               MVMacAlertController::Warning);
    QPointer<OLDocument> guard(m_document);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Choose"), MVAlertAction::Default, [guard, this] {
        OLSyncFolderBookmark::chooseFolder(
            nullptr, tr("Choose a sync folder"),
            tr("Choose a folder for sync to grant Keyloft permission to access it."),
            [guard, this](const QString& folder) {
                // An empty path means that no folder was chosen, so the old bookmark stays and no
                // run starts.
                if (!guard || folder.isEmpty())
                    return;
                const QByteArray data = OLSyncFolderBookmark::bookmarkDataForPath(folder);
                // The bookmark is made before anything is stored; a folder that yields none leads
                // to an alert, and the earlier preference is not overwritten.
                if (data.isEmpty()) {
                    MVMacAlertController failed(tr("The folder “%1” cannot be reached.").arg(folder),
                                                tr("Choose a folder that exists and that Keyloft may read and write."),
                                                MVMacAlertController::Warning);
                    failed.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
                    failed.presentAlert(m_document->windowForSheet());
                    return;
                }
                // The bookmark must be stored before startSync, which reads it back from the user
                // defaults; otherwise the same alert would appear again.
                UserDefaults::standard().setValue(OLSyncLocalFolderBookmarkDataKey, data);
                startSync();
            });
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    alert.presentAlert(m_document->windowForSheet());
}

// Shared question before overwrite, restore and merge. The confirming button calls performSync,
// which runs whatever m_syncOperation holds and takes nothing from this alert, so the operation
// must have been set beforehand. The alert's texts do not select it.
void OLDocumentSyncCoordinator::confirmOperation(const QString& title, const QString& description,
                                                 const QString& warning, const QString& confirmTitle,
                                                 bool contactSupport) {
    MVMacAlertController alert(title, description, warning, MVMacAlertController::Warning);
    QPointer<OLDocument> guard(m_document);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel, [guard, this] {
        // Back to the plain sync, so that a declined overwrite, restore or merge is not still
        // pending when the user next presses sync.
        if (guard)
            m_syncOperation = 1;
    }));
    if (contactSupport) {
        alert.addAction(MVAlertAction::actionWithTitle(tr("Contact Support"), MVAlertAction::Default, [guard, this] {
            // The mail needs nothing from the document, so it is opened before the guard is
            // tested. Asking support also counts as declining, and the pending operation goes back
            // to 1.
            SyncStatusButton::openSupportMail(tr("Questions about Overwrite"),
                                              tr("I have some questions about Keyloft Cloud Overwrite:") +
                                                  QStringLiteral("\n\n"));
            if (guard)
                m_syncOperation = 1;
        }));
    }
    alert.addAction(MVAlertAction::actionWithTitle(confirmTitle, MVAlertAction::Destructive, [guard, this] {
        if (guard)
            performSync();
    }));
    alert.presentAlert(m_document->windowForSheet());
}

// Only asks; it expects m_syncOperation to be 2 already. With Keyloft Cloud the text also warns
// that the other devices will replace their data, and a Contact Support button is added.
void OLDocumentSyncCoordinator::startOverwrite() {
    const QString service = m_document->syncController()->serviceName();
    const bool cloud = m_document->currentSyncType() == QLatin1String("OLSyncTypeMorvane");
    QString description = tr("This will replace your data in %1 with the data from this device.").arg(service);
    if (cloud)
        description += QStringLiteral("\n\n") +
                       tr("All other current and future devices connected to Keyloft Cloud will replace their local "
                          "data with the data that was overwritten using this device.") +
                       QStringLiteral("\n\n") +
                       tr("If you haven't been instructed to perform this operation by Keyloft support, please "
                          "consider reaching out before performing this operation.");
    confirmOperation(tr("Confirm Overwrite"), description, cloud ? tr("THIS IS DANGEROUS!") : QString(),
                     operationName(2), cloud);
}

// Like startOverwrite, relies on the operation being pending already, here 3.
void OLDocumentSyncCoordinator::startRestore() {
    const QString service = m_document->syncController()->serviceName();
    confirmOperation(tr("Confirm Restore"),
                     tr("This will replace the data on your computer with the data in your %1. Any local changes "
                        "will be lost. This operation cannot be undone.")
                         .arg(service),
                     QString(), tr("Restore from %1").arg(service), false);
}

// Relies on operation 4 being pending. The question about conflicts belongs to selectSyncOperation
// and has been answered before this point when the merge came from the menu.
void OLDocumentSyncCoordinator::startMerge() {
    const QString service = m_document->syncController()->serviceName();
    confirmOperation(tr("Confirm Merge"), tr("This will merge the local data on your computer with %1.").arg(service),
                     QString(), tr("Merge with %1").arg(service), false);
}

void OLDocumentSyncCoordinator::performSync() {
    // Autolock is held off for the length of the run. Each way out has to start it again:
    // collectChangesetThenPerformSync does so when the controller refuses, respondToEndOfSync when
    // the run has ended.
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->stopAutolockTimer();
    if (m_document->editWindowController() && m_document->editWindowController()->isEditing()) {
        QPointer<OLDocument> guard(m_document);
        // An open edit is ended first, and the run continues only from the completion, so that the
        // edit is finished before the session's changes are collected.
        m_document->editWindowController()->endEditingWithCompletion([guard, this] {
            if (guard)
                collectChangesetThenPerformSync();
        });
        return;
    }
    collectChangesetThenPerformSync();
}

// Queues the changes of the current session, opens a new session and then starts the controller.
// The callback's result is not looked at: the run goes on either way, in a posted call on the main
// thread, where alerts can be shown.
void OLDocumentSyncCoordinator::collectChangesetThenPerformSync() {
    QPointer<OLDocument> guard(m_document);
    MVSession::sharedSession().deleteAndQueueSessionAndDetach(false, [guard, this](bool, const Error&) {
        MainThread::post([guard, this] {
            if (!guard)
                return;
            // The old session was detached above, so a new one is opened before the controller
            // gets to work; respondToEndOfSync ends it after a run.
            MVSession::sharedSession().startSession();
            // Operation and database are handed over before startSync, for which they are the
            // input. They are set on each run, so nothing depends on what an earlier run left in
            // the controller.
            m_document->syncController()->setSyncOperation(int(m_syncOperation));
            m_document->syncController()->setSealbaseManager(m_document->sealbaseManager());
            Error error;
            // Copied before the start so that the records below name the operation that was asked
            // for, even if m_syncOperation is reset in the meantime.
            const int operation = int(m_syncOperation);
            const bool started = m_document->syncController()->startSync(&error);
            // Action 14 is posted for both outcomes, followed by 15 or 16, so each request gives
            // two records: a refused run, for example, gives 14 and then 16 with the error.
            postSyncStatistics(14, operation);
            if (started) {
                if (m_document->editWindowController())
                    m_document->editWindowController()->startedSync();
                postSyncStatistics(15, operation);
                MVLogger::sharedLogger().addTextToLog(
                    QStringLiteral("Sync controller started %1 with %2")
                        .arg(operationName(int(m_syncOperation)), OLSyncRules::syncTypeName(storedSyncType())));
                return;
            }
            postSyncStatistics(16, operation, error);
            qCWarning(lcDocument).noquote()
                << QStringLiteral("Sync controller returned an error: %1").arg(error.toString());
            MVLogger::sharedLogger().addTextToLog(
                QStringLiteral("Sync controller returned an error: %1").arg(error.toString()));
            MVMacAlertController alert(error.localizedDescription(), error.failureReason(),
                                       MVMacAlertController::Critical);
            alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default));
            alert.presentAlert(m_document->windowForSheet());
            // performSync stopped the timer, and a refused run never reaches respondToEndOfSync,
            // so it is started again here.
            restartAutolockIfEnabled();
        });
    });
}

// Counterpart of the stopAutolockTimer call in performSync. Activity is registered before the
// timer starts, so that the time spent in the sync is not held against the user. Without autolock,
// or without an application delegate, nothing happens.
void OLDocumentSyncCoordinator::restartAutolockIfEnabled() {
    ApplicationDelegate* app = ApplicationDelegate::shared();
    if (app && app->isAutolockEnabled()) {
        app->userIsStillActive();
        app->startAutolockTimer();
    }
}

// Called when the controller begins. The transport waits for completion, which runs only after
// open edits are ended, the session's changes are queued and a new session is open. The sheet is
// posted separately and does not hold up this hand-over.
void OLDocumentSyncCoordinator::syncControllerDidStartOperation(MVSyncController* controller, int operation,
                                                                std::function<void()> completion) {
    MVLogger& logger = MVLogger::sharedLogger();
    // Cleared at the start and not at the end, so the log of the last run can still be read until
    // the next one begins.
    logger.clearLog();
    logger.setLogging(true);
    const QString type = KeyloftSyncState::sharedState().syncConfiguration().syncTypeMacPreferenceKey();
    const QLocale locale;
    // The type in the sync configuration is preferred; the stored preference stands in when the
    // configuration names none.
    logger.addTextToLog(QStringLiteral("Started %1 %2 on %3")
                            .arg(OLSyncRules::syncTypeName(type.isEmpty() ? storedSyncType() : type),
                                 operationName(operation),
                                 locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    QPointer<OLDocument> guard(m_document);
    // Captures only completion and nothing of the document, so the transport gets its answer even
    // if the document has gone by then. The result of the detach is ignored for the same reason:
    // completion must still be called.
    const auto handOver = [completion] {
        MVSession::sharedSession().deleteAndQueueSessionAndDetach(false, [completion](bool, const Error&) {
            MVSession::sharedSession().startSession();
            if (completion)
                completion();
        });
    };
    // performSync has already ended editing on its own path, but the user may have begun a new
    // edit since, or the run may have started another way, so it is tested again.
    if (m_document->editWindowController() && m_document->editWindowController()->isEditing())
        m_document->editWindowController()->endEditingWithCompletion(handOver);
    else
        handOver();
    MainThread::post([guard, this, controller, operation] {
        if (!guard)
            return;
        MVSyncSheetController* sheet = syncSheetController();
        // A sheet already on show is left as it is, without a new title or a second presentation.
        if (sheet->isSheetVisible())
            return;
        sheet->prepareForOperation(controller->titleForSyncOperation(operation));
        m_document->showSheetController(sheet);
    });
}

void OLDocumentSyncCoordinator::syncControllerDidCompleteOperation(MVSyncController* controller, int operation,
                                                                   const Error& error) {
    (void)controller;
    // The closing line has to be written before logging is switched off.
    MVLogger& logger = MVLogger::sharedLogger();
    if (error)
        logger.addTextToLog(QStringLiteral("Sync error = %1").arg(error.toString()));
    else
        logger.addTextToLog(QStringLiteral("Finished %1").arg(operationName(operation)));
    logger.setLogging(false);
    // Reset at once, before the posted part, so that the next run is a plain sync whatever this
    // one was. The finished operation travels on as a parameter.
    m_syncOperation = 1;
    QPointer<OLDocument> guard(m_document);
    MainThread::post([guard, this, operation, error] {
        if (guard)
            respondToEndOfSync(operation, error);
    });
}

// Runs on the main thread after each run. The outcome decides only what is shown or posted first;
// the steps from loadData on are the same for success, failure, halt and cancel, and undo what the
// start of the run set up.
void OLDocumentSyncCoordinator::respondToEndOfSync(int operation, const Error& error) {
    (void)operation;
    // A cancel, code 32, matches none of the branches below: no alert, and no notice of a modified
    // data model, but the full clean-up.
    const bool canceled = error && error.code() == 32;
    // A folder whose files were sealed with another sync key fails every run the same way:
    // that error halts sync until the user resumes it.
    const bool halting =
        error && error.domain() == QLatin1String("MVSessionSyncManagerErrorDomain") && error.code() == 13;
    if (halting) {
        qCWarning(lcDocument).noquote() << QStringLiteral("error from sync controller: %1").arg(error.toString());
        // The error is recorded in the session as halting, so that the test at the top of
        // startSync holds off later runs.
        MVSession::sharedSession().setLastError(error, true);
        SyncStatusButton::reportHaltingError(error, m_document->windowForSheet());
    } else if (error && !canceled) {
        qCWarning(lcDocument).noquote() << QStringLiteral("error from sync controller: %1").arg(error.toString());
        // Empty texts fall back in two steps: a missing description becomes the general sentence,
        // and a missing reason repeats the message. An error with neither shows the general
        // sentence in both places.
        const QString message =
            error.localizedDescription().isEmpty() ? tr("An error occurred during sync") : error.localizedDescription();
        const QString text = error.failureReason().isEmpty() ? message : error.failureReason();
        MVMacAlertController alert(message, text, MVMacAlertController::Critical);
        alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default));
        // This code adds a second button about the sync key. If the session holds a full 32-byte
        // key it is shown for comparison with other devices; otherwise its setup is offered.
        if (error.code() == 37) {
            QPointer<OLDocument> guard(m_document);
            if (sessionHasSyncKey())
                alert.addAction(
                    MVAlertAction::actionWithTitle(tr("Show Sync Key"), MVAlertAction::Default, [guard, this] {
                        // The sheet may still be up when the button is pressed, so it is closed
                        // before the application opens its own window.
                        if (guard && m_syncSheetController)
                            m_document->endSheetController(m_syncSheetController.get());
                        if (ApplicationDelegate* app = ApplicationDelegate::shared())
                            app->addNewDevice();
                    }));
            else
                alert.addAction(MVAlertAction::actionWithTitle(tr("Setup Sync Key"), MVAlertAction::Default, [] {
                    if (ApplicationDelegate* app = ApplicationDelegate::shared())
                        app->setupSyncKeyAndSync(false);
                }));
        }
        alert.presentAlert(m_document->windowForSheet());
    } else if (!error) {
        NotificationCenter::defaultCenter().post(QStringLiteral("DataModelModifiedNotificationName"));
    }
    // Reloaded after failures and cancels as well, since a run that broke off may already have
    // changed the database.
    m_document->loadData();
    if (m_syncSheetController && m_syncSheetController->isSheetVisible())
        m_document->endSheetController(m_syncSheetController.get());
    restartAutolockIfEnabled();
    // Ends the session that was opened for the run, before the window is told that the sync has
    // finished.
    MVSession::sharedSession().endSession();
    if (m_document->editWindowController())
        m_document->editWindowController()->finishedSync();
    // Depends on pulledChanges and not on the error, so changes that came in before a failure are
    // announced too.
    if (m_document->syncController() && m_document->syncController()->pulledChanges())
        NotificationCenter::defaultCenter().post(QStringLiteral("OLDatabaseMutatedOutsideOfModelNotification"));
    // Syncing without a cloud account: now and then the status button tells of Keyloft Cloud.
    if (KeyloftSyncState::sharedState().syncConfiguration().syncServiceType() != 0 &&
        m_document->keyloftCloudAccountName().isEmpty() && m_document->editWindowController() &&
        m_document->editWindowController()->isWindowVisible()) {
        // The popover is attached to the button, so it is left out when the button is missing or
        // hidden.
        if (SyncStatusButton* button = m_document->editWindowController()->syncStatusButton();
            button && button->isVisible())
            CloudPitchPopoverController::showKeyloftCloudPitchPopover(button);
    }
}

// Gathers a snapshot of what the rules in OLSyncRules need and decides nothing itself. It is built
// anew for each validation, so it starts no sign-in and shows no alert.
OLSyncItemState OLDocumentSyncCoordinator::syncItemState(const QString& action) const {
    OLSyncItemState s;
    const ApplicationDelegate* app = ApplicationDelegate::shared();
    // Without an application delegate the state is reported as locked, the more restrictive
    // answer.
    s.locked = app ? app->isLocked() : true;
    if (m_document->editWindowController()) {
        const MainWindowState window = m_document->editWindowController()->mainWindowState();
        s.applyingLargeChangeset = window.applyingLargeChangeset;
        s.blockingOperation = window.blocking;
        s.setupMode = window.setupNewDatabase;
    }
    s.syncInProgress = m_document->syncController() && m_document->syncController()->syncInProgress();
    s.sessionBlocksDatabase = MVSession::sharedSession().shouldBlockDatabaseOperations();
    s.actionValidDuringSync = app && app->isValidActionDuringSync(action);
    s.syncType = storedSyncType();
    const int configured = KeyloftSyncState::sharedState().syncConfiguration().syncServiceType();
    // A negative configured type means none is set, and the type is then derived from the stored
    // preference. A configured 0 is a real value, Keyloft Cloud, hence the test for >= 0 and not
    // for > 0.
    s.serviceType = configured >= 0 ? configured : OLSyncRules::serviceTypeForSyncType(s.syncType);
    s.syncOperation = int(m_syncOperation);
    // The account fields follow the stored preference, not the configured type above. For services
    // other than 0, 2 and 3 they keep their defaults.
    switch (OLSyncRules::serviceTypeForSyncType(s.syncType)) {
    case 0:
        s.serviceAuthorized = MVSession::sharedSession().sessionClient().isAuthorized();
        s.accountName = m_document->keyloftCloudAccountName();
        break;
    case 2:
    case 3:
        s.serviceAuthorized =
            m_document->syncAccounts()->isFileServiceLinked(OLSyncRules::serviceTypeForSyncType(s.syncType));
        s.accountName = OLSyncRules::serviceTypeForSyncType(s.syncType) == 3 ? m_document->driveAccountName()
                                                                             : m_document->dropboxAccountName();
        break;
    default:
        break;
    }
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    s.cloudState = state.cloudServiceState();
    s.cloudStateMessage = state.cloudServiceStateMessage();
    return s;
}

// Picks the rule by action name; an action that is not named here is treated as the toolbar item.
// The controller supplies the wording through the callbacks, so the rules themselves need no
// access to it.
OLSyncItemValidation OLDocumentSyncCoordinator::validateSyncItem(const QString& action, int tag) const {
    const OLSyncItemState s = syncItemState(action);
    MVSyncController* controller = m_document->syncController();
    if (action == QLatin1String("startSync:"))
        return OLSyncRules::startSyncItem(s, [controller](int op) { return controller->titleForSyncOperation(op); });
    if (action == QLatin1String("selectSyncOperation:"))
        return OLSyncRules::operationItem(tag, s,
                                          [controller](int op) { return controller->descriptionForSyncOperation(op); });
    if (action == QLatin1String("unlinkCloudService:"))
        return OLSyncRules::unlinkItem(s);
    return OLSyncRules::toolbarItem(s);
}

// Connects one edit window to the document's sync. The document is the context object of each
// connection, so Qt drops them when either the sender or the document is destroyed.
void OLDocumentSyncCoordinator::connectSyncWindow(EditWindowController* window) {
    EditWindowSync* sync = window->sync();
    QObject::connect(sync, &EditWindowSync::changesetApplicationCancelRequested, m_document, [] {
        // The session manager is fetched when the signal arrives, not when the window is
        // connected, because it may be absent or have been replaced in between.
        if (const auto manager = MVSession::sharedSession().sessionClient().sessionManager())
            manager->cancelChangesetApplication();
    });
    QObject::connect(sync, &EditWindowSync::endSessionPollingRequested, m_document,
                     &OLDocument::startEndSessionPolling);
    // The window can be captured as a plain pointer because it is also the sender: the lambda runs
    // only on its own signal. The account name is checked at that moment, so a user who has since
    // signed in gets no pitch.
    QObject::connect(window, &EditWindowController::cloudPitchRequested, m_document, [this, window] {
        SyncStatusButton* button = window->syncStatusButton();
        if (m_document->keyloftCloudAccountName().isEmpty() && button && button->isVisible())
            CloudPitchPopoverController::showKeyloftCloudPitchPopover(button);
    });
}
