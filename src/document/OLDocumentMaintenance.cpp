// The document's maintenance sheets: backups, the master password change, compaction, the
// integrity check and the database information.

#include "OLDocument.h"

#include "ApplicationDelegate.h"
#include "BackupSheetController.h"
#include "EditWindowController.h"
#include "GetInfoWindowController.h"
#include "Logging.h"
#include "MVBundledURLHandler.h"
#include "MVPasswordGeneratorPanelController.h"
#include "MVSession.h"
#include "MVSessionWaiter.h"
#include "MainThread.h"
#include "OLDatabaseRecovery.h"
#include "OLIntegrityCheckWindow.h"
#include "OLPasswordResetController.h"
#include "OLSyncDebugLogWindowController.h"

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
    MVSessionWaiter::waitWithWindow(
        window, actionName, [block = std::move(block)] { MainThread::post(block); }, session);
}
} // namespace

QWidget* OLDocument::windowForSheet() const {
    return m_editWindowController ? m_editWindowController->window() : nullptr;
}

OLPasswordResetController* OLDocument::passwordResetController() {
    if (!m_passwordResetController) {
        m_passwordResetController = std::make_unique<OLPasswordResetController>();
        m_passwordResetController->setDelegate(this);
    }
    return m_passwordResetController.get();
}

BackupSheetController* OLDocument::backupSheetController() {
    if (!m_backupSheetController) {
        m_backupSheetController = std::make_unique<BackupSheetController>();
        m_backupSheetController->setDelegate(this);
    }
    return m_backupSheetController.get();
}

OLCompactDatabaseWindowController* OLDocument::compactDatabaseWindowController() {
    if (!m_compactDatabaseWindowController) {
        m_compactDatabaseWindowController = std::make_unique<OLCompactDatabaseWindowController>();
        m_compactDatabaseWindowController->setDelegate(this);
    }
    return m_compactDatabaseWindowController.get();
}

OLIntegrityCheckWindow* OLDocument::integrityCheckWindow() {
    if (!m_integrityCheckWindow) {
        m_integrityCheckWindow = std::make_unique<OLIntegrityCheckWindow>();
        connect(m_integrityCheckWindow.get(), &OLIntegrityCheckWindow::dismissRequested, this,
                &OLDocument::dismissIntegrityCheck);
        connect(m_integrityCheckWindow.get(), &OLIntegrityCheckWindow::helpRequested, this,
                &OLDocument::showIntegrityCheckHelp);
        connect(m_integrityCheckWindow.get(), &OLIntegrityCheckWindow::viewLogRequested, this,
                &OLDocument::integrityCheckViewLog);
    }
    return m_integrityCheckWindow.get();
}

GetInfoWindowController* OLDocument::getInfoWindowController() {
    if (!m_getInfoWindowController) {
        m_getInfoWindowController = std::make_unique<GetInfoWindowController>(m_sealbaseManager);
        m_getInfoWindowController->setSession(lockSession());
    }
    return m_getInfoWindowController.get();
}

// Backups.

void OLDocument::showBackups() {
    BackupSheetController* controller = backupSheetController();
    controller->setSealbaseManager(m_sealbaseManager);
    controller->setSession(lockSession());
    controller->scanBackupsDirectory();
    controller->setupButtons();
    controller->beginSheet(windowForSheet());
}

void OLDocument::backupSheetControllerDidRevertToBackup(BackupSheetController* controller) {
    qCInfo(lcDocument) << "User has reverted to backup, locking application";
    controller->dismiss();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->lockApplication();
}

// The master password.

void OLDocument::changePassword() {
    OLPasswordResetController* controller = passwordResetController();
    controller->setSealbaseManager(m_sealbaseManager);
    controller->setSession(lockSession());
    controller->resetFields();
    controller->beginSheet(windowForSheet());
}

void OLDocument::passwordResetControllerWillResetPassword(OLPasswordResetController* controller) {
    (void)controller;
    // On the rekey's worker thread: the rekey starts once the session has let go.
    auto detached = std::make_shared<std::promise<void>>();
    std::future<void> done = detached->get_future();
    lockSession()->deleteAndQueueSessionAndDetach(true, [detached](bool, const Error&) { detached->set_value(); });
    done.wait();
}

void OLDocument::passwordResetControllerDidResetPassword(OLPasswordResetController* controller) {
    (void)controller;
    lockSession()->startSession();
}

void OLDocument::passwordGeneratorPanelDidChoose(MVPasswordGeneratorPanelController* panel, const QString& password) {
    if (m_passwordResetController && m_passwordResetController->isSheetVisible())
        m_passwordResetController->acceptSuggestion(password);
    else if (m_editWindowController && m_editWindowController->isEditing())
        m_editWindowController->acceptPasswordSuggestion(password);
    if (panel)
        panel->close();
}

// Compaction.

void OLDocument::compactDatabase() {
    QPointer<OLDocument> self(this);
    MainThread::post([self] {
        if (!self)
            return;
        OLCompactDatabaseWindowController* controller = self->compactDatabaseWindowController();
        controller->setSealbaseManager(self->m_sealbaseManager);
        controller->beginSheet(self->windowForSheet());
        controller->startCompacting();
    });
}

void OLDocument::didCompleteCompactingWithResult(OLCompactDatabaseWindowController* controller,
                                                 const QVariantMap& result) {
    QPointer<OLCompactDatabaseWindowController> target(controller);
    MainThread::post([target, result] {
        if (target)
            target->showResult(result);
    });
}

void OLDocument::endSheetController(OLCompactDatabaseWindowController* controller) {
    controller->endSheet(1);
}

// The integrity check.

void OLDocument::integrityCheck() {
    QPointer<OLDocument> self(this);
    afterSessionEnded(windowForSheet(), tr("Run Integrity Check"), lockSession(), [self] {
        if (self)
            self->startIntegrityCheck();
    });
}

void OLDocument::startIntegrityCheck() {
    if (!m_integrityChecker)
        m_integrityChecker = std::make_unique<MVDMIntegrityChecker>(m_sealbaseManager, this);
    integrityCheckWindow()->progressIndicator()->setRange(0, 0);
    m_integrityChecker->start();
}

void OLDocument::integrityCheckDidStart(MVDMIntegrityChecker* checker) {
    (void)checker;
    OLIntegrityCheckWindow* sheet = integrityCheckWindow();
    sheet->beginSheet(windowForSheet());
    sheet->statusLabel()->setText(tr("Starting Integrity Check..."));
    sheet->issuesTextView()->clear();
    sheet->progressIndicator()->setRange(0, 0);
    sheet->dismissButton()->setEnabled(false);
}

void OLDocument::integrityCheckerUpdatedStatus(MVDMIntegrityChecker* checker, const QString& status) {
    (void)checker;
    integrityCheckWindow()->statusLabel()->setText(status);
}

void OLDocument::integrityCheckerDidFinishFinding(MVDMIntegrityChecker* checker,
                                                  const QList<MVDMIntegrityCheckResult>& results) {
    (void)checker;
    QStringList messages;
    bool fileCheckFailed = false;
    for (const MVDMIntegrityCheckResult& result : results) {
        if (result.passed)
            continue;
        messages << result.message;
        fileCheckFailed = fileCheckFailed || result.name == kMVDMIntegrityCheckIntegrityCheck;
    }
    OLIntegrityCheckWindow* sheet = integrityCheckWindow();
    sheet->progressIndicator()->setRange(0, 100);
    sheet->progressIndicator()->setValue(100);
    sheet->statusLabel()->setText(messages.isEmpty() ? tr("Integrity Check is complete.")
                                                     : tr("The following issues were identified:"));
    sheet->dismissButton()->setDefault(true);
    sheet->dismissButton()->setEnabled(true);
    if (!messages.isEmpty()) {
        sheet->issuesTextView()->setPlainText(messages.join(QLatin1Char('\n')));
        loadData();
    } else {
        sheet->issuesTextView()->setPlainText(tr("No problems were identified."));
    }
    sheet->integrityCheckViewLogButton()->setVisible(fileCheckFailed);
}

void OLDocument::dismissIntegrityCheck() {
    if (m_integrityCheckWindow)
        m_integrityCheckWindow->endSheet(1);
}

void OLDocument::showIntegrityCheckHelp() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLIntegrityCheckHelpURLKey"));
}

void OLDocument::integrityCheckViewLog() {
    OLSyncDebugLogWindowController* log = syncDebugLogWC();
    log->showWindow();
}

// Database information.

void OLDocument::getInfo() {
    QPointer<OLDocument> self(this);
    afterSessionEnded(windowForSheet(), tr("Access Database Info"), lockSession(), [self] {
        if (!self)
            return;
        GetInfoWindowController* controller = self->getInfoWindowController();
        QPointer<GetInfoWindowController> target(controller);
        controller->updateStatisticsWithCompletion([self, target] {
            if (self && target) {
                target->beginSheet(self->windowForSheet());
                target->startObserving();
            }
        });
    });
}

void OLDocument::dismissGetInfo() {
    if (m_getInfoWindowController)
        m_getInfoWindowController->endSheet(1);
}
