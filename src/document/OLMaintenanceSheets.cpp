// The document's maintenance sheets: backups, the master password change, compaction, the
// integrity check and the database information.

#include "document/OLMaintenanceSheets.h"

#include "document/OLDocumentTexts.h"
#include "util/ApplicationDelegate.h"
#include "document/BackupSheetController.h"
#include "mainwindow/EditWindowController.h"
#include "document/GetInfoWindowController.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/ui/MVSessionWaiter.h"
#include "platform/foundation/MainThread.h"
#include "document/OLDocument.h"
#include "document/OLIntegrityCheckWindow.h"
#include "document/OLPasswordResetController.h"
#include "sync/OLSyncDebugLogWindowController.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <future>

namespace {
// Runs `block` on the main thread after a running session of `session` has ended, behind a
// waiting sheet on `window` named after the action.
void afterSessionEnded(QWidget* window, const QString& actionName, MVSession* session, std::function<void()> block) {
    // The waiter's callback only posts the block, so the block runs from the main thread's event
    // loop, wherever the waiter calls back from. Callers must therefore guard what the block uses,
    // as the document may be gone by then.
    MVSessionWaiter::waitWithWindow(
        window, actionName, [block = std::move(block)] { MainThread::post(block); }, session);
}

using OLDocumentTexts::tr;
} // namespace

OLMaintenanceSheets::OLMaintenanceSheets(OLDocument* document) : m_document(document) {}

// Defined here and not in the header, because the unique_ptr members point to classes that the
// header only forward-declares, and deleting them needs the complete types.
OLMaintenanceSheets::~OLMaintenanceSheets() = default;

// Asks without making the controller: before the first password change there is none, and the
// answer is false.
bool OLMaintenanceSheets::isPasswordResetSheetVisible() const {
    return m_passwordResetController && m_passwordResetController->isSheetVisible();
}

bool OLMaintenanceSheets::isRekeyUnderway() const {
    return m_passwordResetController && m_passwordResetController->isRekeyUnderway();
}

bool OLMaintenanceSheets::isIntegrityCheckRunning() const {
    return m_integrityChecker && m_integrityChecker->isRunning();
}

// Ends the sheet and then destroys the controller. A compaction result still queued on the main
// thread finds its QPointer null and is dropped, and the next compaction makes a new controller.
void OLMaintenanceSheets::closeCompactionSheet() {
    if (m_compactDatabaseWindowController) {
        m_compactDatabaseWindowController->endSheet(1);
        m_compactDatabaseWindowController.reset();
    }
}

QWidget* OLMaintenanceSheets::windowForSheet() const {
    return m_document->windowForSheet();
}

// Only the delegate is set here, once. The manager and the session are handed over by
// changePassword at each showing.
OLPasswordResetController* OLMaintenanceSheets::passwordResetController() {
    if (!m_passwordResetController) {
        m_passwordResetController = std::make_unique<OLPasswordResetController>();
        m_passwordResetController->setDelegate(this);
    }
    return m_passwordResetController.get();
}

BackupSheetController* OLMaintenanceSheets::backupSheetController() {
    if (!m_backupSheetController) {
        m_backupSheetController = std::make_unique<BackupSheetController>();
        m_backupSheetController->setDelegate(this);
    }
    return m_backupSheetController.get();
}

OLCompactDatabaseWindowController* OLMaintenanceSheets::compactDatabaseWindowController() {
    if (!m_compactDatabaseWindowController) {
        m_compactDatabaseWindowController = std::make_unique<OLCompactDatabaseWindowController>();
        m_compactDatabaseWindowController->setDelegate(this);
    }
    return m_compactDatabaseWindowController.get();
}

// The window is made once and kept between checks, so integrityCheckDidStart has to clear what the
// previous run left in it.
OLIntegrityCheckWindow* OLMaintenanceSheets::integrityCheckWindow() {
    if (!m_integrityCheckWindow) {
        m_integrityCheckWindow = std::make_unique<OLIntegrityCheckWindow>();
        // The document is the context object of these connections, so they end with it and the
        // lambdas can't run on sheets whose owner is gone.
        QObject::connect(m_integrityCheckWindow.get(), &OLIntegrityCheckWindow::dismissRequested, m_document,
                         [this] { dismissIntegrityCheck(); });
        QObject::connect(m_integrityCheckWindow.get(), &OLIntegrityCheckWindow::helpRequested, m_document,
                         [this] { showIntegrityCheckHelp(); });
        QObject::connect(m_integrityCheckWindow.get(), &OLIntegrityCheckWindow::viewLogRequested, m_document,
                         [this] { integrityCheckViewLog(); });
    }
    return m_integrityCheckWindow.get();
}

// The manager and the session are read when the controller is made; later calls return the same
// controller without setting them again.
GetInfoWindowController* OLMaintenanceSheets::getInfoWindowController() {
    if (!m_getInfoWindowController) {
        m_getInfoWindowController = std::make_unique<GetInfoWindowController>(m_document->sealbaseManager());
        m_getInfoWindowController->setSession(m_document->lockSession());
    }
    return m_getInfoWindowController.get();
}

// Backups.

void OLMaintenanceSheets::showBackups() {
    BackupSheetController* controller = backupSheetController();
    // The controller outlives its sheet, so it gets the current manager and session at every
    // showing. The directory is scanned and the buttons are set up before the sheet appears.
    controller->setSealbaseManager(m_document->sealbaseManager());
    controller->setSession(m_document->lockSession());
    controller->scanBackupsDirectory();
    controller->setupButtons();
    controller->beginSheet(windowForSheet());
}

// The sheet is dismissed before the application locks. Without a shared application delegate only
// the dismissal happens.
void OLMaintenanceSheets::backupSheetControllerDidRevertToBackup(BackupSheetController* controller) {
    qCInfo(lcDocument) << "User has reverted to backup, locking application";
    controller->dismiss();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->lockApplication();
}

// The master password.

void OLMaintenanceSheets::changePassword() {
    OLPasswordResetController* controller = passwordResetController();
    controller->setSealbaseManager(m_document->sealbaseManager());
    controller->setSession(m_document->lockSession());
    // Clears what an earlier showing left behind. While a rekey is running this empties the fields
    // only; the progress and the disabled buttons stay as they are.
    controller->resetFields();
    controller->beginSheet(windowForSheet());
}

void OLMaintenanceSheets::passwordResetControllerWillResetPassword(OLPasswordResetController* controller) {
    (void)controller;
    // On the rekey's worker thread: the rekey starts once the session has let go.
    auto detached = std::make_shared<std::promise<void>>();
    // The promise is shared because a promise can't be copied, while the callback may be stored in
    // a copyable function object.
    std::future<void> done = detached->get_future();
    // The callback ignores its result and its error: the wait below ends once the callback has
    // run, whatever the outcome.
    m_document->lockSession()->deleteAndQueueSessionAndDetach(
        true, [detached](bool, const Error&) { detached->set_value(); });
    // Blocks the calling thread. The password controller calls this from a pool thread, so the
    // window keeps responding; called on the main thread it would freeze the interface.
    done.wait();
}

void OLMaintenanceSheets::passwordResetControllerDidResetPassword(OLPasswordResetController* controller) {
    (void)controller;
    // The password controller calls this after a failed rekey as well as after a successful one,
    // so the session ended before the rekey is started again in both cases.
    m_document->lockSession()->startSession();
}

// The password sheet wins over an entry being edited. If neither is there to take the password, it
// is dropped and the panel still closes.
void OLMaintenanceSheets::passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel,
                                                          const QString& password) {
    if (m_passwordResetController && m_passwordResetController->isSheetVisible())
        m_passwordResetController->acceptSuggestion(password);
    else if (EditWindowController* main = m_document->editWindowController(); main && main->isEditing())
        main->acceptPasswordSuggestion(password);
    if (panel)
        panel->close();
}

// Compaction.

void OLMaintenanceSheets::compactDatabase() {
    // The document owns this object, so a live document pointer also vouches for `this` when the
    // posted block finally runs.
    QPointer<OLDocument> document(m_document);
    MainThread::post([this, document] {
        if (!document)
            return;
        OLCompactDatabaseWindowController* controller = compactDatabaseWindowController();
        controller->setSealbaseManager(document->sealbaseManager());
        // The sheet is up before the work starts, so the compaction runs behind a visible sheet.
        controller->beginSheet(windowForSheet());
        controller->startCompacting();
    });
}

void OLMaintenanceSheets::didCompleteCompactingWithResult(OLCompactDatabaseWindowController* controller,
                                                          const QVariantMap& result) {
    // The result is shown from a posted block, on the main thread. The pointer is null there if
    // closeCompactionSheet destroyed the controller in the meantime.
    QPointer<OLCompactDatabaseWindowController> target(controller);
    MainThread::post([target, result] {
        if (target)
            target->showResult(result);
    });
}

// Only the sheet ends; the controller is kept for the next compaction, unlike in
// closeCompactionSheet.
void OLMaintenanceSheets::endSheetController(OLCompactDatabaseWindowController* controller) {
    controller->endSheet(1);
}

// The integrity check.

void OLMaintenanceSheets::integrityCheck() {
    // The check starts only after the session has ended. The document is tested first in the
    // block, before any member of this object is touched.
    QPointer<OLDocument> document(m_document);
    afterSessionEnded(windowForSheet(), tr("Run Integrity Check"), m_document->lockSession(), [this, document] {
        if (document)
            startIntegrityCheck();
    });
}

void OLMaintenanceSheets::startIntegrityCheck() {
    // One checker serves all later checks and keeps the manager it was made with.
    if (!m_integrityChecker)
        m_integrityChecker = std::make_unique<MVDMIntegrityChecker>(m_document->sealbaseManager(), this);
    // A range of 0 to 0 turns the bar into a busy indicator, as the length of the check isn't
    // known. Asking for the window here also creates it on the main thread before the checker is
    // started.
    integrityCheckWindow()->progressIndicator()->setRange(0, 0);
    m_integrityChecker->start();
}

void OLMaintenanceSheets::integrityCheckDidStart(MVDMIntegrityChecker* checker) {
    (void)checker;
    OLIntegrityCheckWindow* sheet = integrityCheckWindow();
    // The sheet appears when the checker reports its start, not when the check is requested.
    sheet->beginSheet(windowForSheet());
    sheet->statusLabel()->setText(tr("Starting Integrity Check..."));
    sheet->issuesTextView()->clear();
    sheet->progressIndicator()->setRange(0, 0);
    // Stays disabled until integrityCheckerDidFinishFinding enables it, so the button can't
    // dismiss a running check.
    sheet->dismissButton()->setEnabled(false);
}

void OLMaintenanceSheets::integrityCheckerUpdatedStatus(MVDMIntegrityChecker* checker, const QString& status) {
    (void)checker;
    integrityCheckWindow()->statusLabel()->setText(status);
}

void OLMaintenanceSheets::integrityCheckerDidFinishFinding(MVDMIntegrityChecker* checker,
                                                           const QList<MVDMIntegrityCheckResult>& results) {
    (void)checker;
    QStringList messages;
    bool fileCheckFailed = false;
    // Only failed results count. With one passed and two failed results, one of them the file
    // check, the list holds two messages and the flag is true; the flag stays set whatever
    // follows.
    for (const MVDMIntegrityCheckResult& result : results) {
        if (result.passed)
            continue;
        messages << result.message;
        fileCheckFailed = fileCheckFailed || result.name == kMVDMIntegrityCheckIntegrityCheck;
    }
    OLIntegrityCheckWindow* sheet = integrityCheckWindow();
    // Leaves the busy state: a real range with its value at the maximum shows a full bar.
    sheet->progressIndicator()->setRange(0, 100);
    sheet->progressIndicator()->setValue(100);
    sheet->statusLabel()->setText(messages.isEmpty() ? tr("Integrity Check is complete.")
                                                     : tr("The following issues were identified:"));
    sheet->dismissButton()->setDefault(true);
    sheet->dismissButton()->setEnabled(true);
    if (!messages.isEmpty()) {
        sheet->issuesTextView()->setPlainText(messages.join(QLatin1Char('\n')));
        // Any failed result makes the document load its data again; a run without issues leaves
        // the loaded data alone.
        m_document->loadData();
    } else {
        sheet->issuesTextView()->setPlainText(tr("No problems were identified."));
    }
    // Set on every run, since the window is reused: a log button shown for an earlier file check
    // failure has to disappear after a run without one.
    sheet->integrityCheckViewLogButton()->setVisible(fileCheckFailed);
}

// Ends the sheet and keeps both the window and the checker for another run.
void OLMaintenanceSheets::dismissIntegrityCheck() {
    if (m_integrityCheckWindow)
        m_integrityCheckWindow->endSheet(1);
}

void OLMaintenanceSheets::showIntegrityCheckHelp() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLIntegrityCheckHelpURLKey"));
}

void OLMaintenanceSheets::integrityCheckViewLog() {
    OLSyncDebugLogWindowController* log = m_document->syncDebugLogWC();
    log->showWindow();
}

// Database information.

void OLMaintenanceSheets::getInfo() {
    // Three steps follow one another: the session ends, the statistics are gathered, and only then
    // does the sheet open, already filled.
    QPointer<OLDocument> document(m_document);
    afterSessionEnded(windowForSheet(), tr("Access Database Info"), m_document->lockSession(), [this, document] {
        if (!document)
            return;
        GetInfoWindowController* controller = getInfoWindowController();
        QPointer<GetInfoWindowController> target(controller);
        controller->updateStatisticsWithCompletion([this, document, target] {
            // The document and the controller are tested again, as either may have gone while the
            // statistics were gathered. Observation starts once the sheet is up.
            if (document && target) {
                target->beginSheet(windowForSheet());
                target->startObserving();
            }
        });
    });
}

void OLMaintenanceSheets::dismissGetInfo() {
    if (m_getInfoWindowController)
        m_getInfoWindowController->endSheet(1);
}
