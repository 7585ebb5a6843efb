// The document's main window: made once, and wired to the document when it has loaded.
#include "document/OLDocumentMainWindow.h"

#include "document/EditWindowDocumentLink.h"
#include "document/EditWindowSelectionTarget.h"
#include "document/OLBackupFolder.h"
#include "document/OLDocument.h"
#include "editor/OLEntryViewController.h"
#include "mainwindow/DetailPane.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/MainWindowToolbar.h"
#include "quickaccess/MVPasswordGeneratorPanelController.h"
#include "sync/MVSyncController.h"
#include "util/ApplicationDelegate.h"

// Builds the window and stores it in the document before anything else, since each later step
// reaches it through that member. wireLoadedWindow uses the same member unchecked, so this has to
// run first.
void OLDocumentMainWindow::makeWindow() {
    OLDocument* d = m_document;
    d->m_editWindowController = std::make_unique<EditWindowController>();
    d->m_editWindowController->setLoginDelegate(d->m_unlockScreens.get());
    d->addWindowController(d->m_editWindowController.get());
    d->m_editWindowController->window()->setWindowTitle(OLDocument::tr("Keyloft"));
    // The document sees the window's events before the window does.
    d->m_editWindowController->window()->installEventFilter(d);
    // The lists show the categories this document loaded; a target set before stays.
    d->m_editWindowController->content()->setCategorySource([d] { return d->m_lists->categories(); });
    d->m_editWindowController->content()->setTypesLoader([d] { d->loadTypes(); });
    QObject::connect(d->m_editWindowController.get(), &EditWindowController::passwordGeneratorRequested, d,
                     &OLDocument::generatePassword);
    QObject::connect(d->m_editWindowController.get(), &EditWindowController::integrityCheckRequested, d,
                     &OLDocument::integrityCheck);
    QObject::connect(d->m_editWindowController.get(), &EditWindowController::cloudSignInRequested, d, [] {
        // The application delegate can be absent, in which case the request is ignored.
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->showKeyloftCloudSignInWindow();
    });
    QObject::connect(d->m_editWindowController.get(), &EditWindowController::preferencesTabRequested, d,
                     [](const QString& identifier) {
                         if (ApplicationDelegate* app = ApplicationDelegate::shared())
                             app->showPreferencesTab(identifier);
                     });
    // The suggestion source is installed only when the pane's editor is an OLEntryViewController;
    // with another editor or none, this step is skipped.
    if (auto* editor =
            qobject_cast<OLEntryViewController*>(d->m_editWindowController->content()->detailPane()->entryEditor()))
        editor->setPasswordSuggestionSource([d] { return d->passwordGeneratorController()->generateSuggestion(); });
    // The selection target and the link are handed on as raw pointers, so the document holds both
    // in members to keep them alive beyond this method.
    d->m_editWindowSelection = std::make_unique<EditWindowSelectionTarget>(d->m_editWindowController.get());
    d->m_editWindowLink = std::make_unique<EditWindowDocumentLink>(d);
    d->m_editWindowController->setDocument(d->m_editWindowLink.get());
    if (!d->m_lists->selectionTarget())
        d->m_lists->setSelectionTarget(d->m_editWindowSelection.get());
}

void OLDocumentMainWindow::wireLoadedWindow() {
    OLDocument* d = m_document;
    // The path is set before databaseExists is asked, as that answer decides whether the window
    // starts with the set-up of a new database.
    d->m_sealbaseManager->setDatabasePath(d->databaseFilePath());
    d->m_sealbaseManager->setDelegate(d->m_unlockScreens.get());
    d->m_sealbaseManager->setBackupFolder(OLBackupFolder::path()); // a killed backup's copy goes at the next open
    if (!d->m_sealbaseManager->databaseExists())
        d->m_editWindowController->setSetupNewDatabase(true);
    // Comes after the set-up flag, so the flag is already in place when the screens are installed.
    d->m_unlockScreens->installLoginScreens();
    if (MainWindowToolbar* toolbar = d->m_editWindowController->toolbar())
        QObject::connect(toolbar, &MainWindowToolbar::commandTriggered, d, [d](const QString& action) {
            // The toolbar reports its commands as strings through one signal; this connection
            // picks out one of them and ignores the rest.
            if (action == QLatin1String("integrityCheck"))
                d->integrityCheck();
        });
    d->m_syncController->setSealbaseManager(d->m_sealbaseManager);
    d->m_settings->readSyncSettings();
    EditWindowController* window = d->m_editWindowController.get();
    // The validator is asked for the sync item's current state and returns whether it is enabled
    // together with its tool tip. It is installed before the first refresh of the sync status
    // below.
    window->setSyncItemValidator([d] {
        const OLSyncItemValidation item = d->validateSyncItem(QStringLiteral("sync"));
        return std::make_pair(item.enabled, item.toolTip);
    });
    QObject::connect(window, &EditWindowController::syncRequested, d, &OLDocument::startSync);
    QObject::connect(window, &EditWindowController::setupSyncKeyRequested, d, [] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->setupSyncKeyAndSync(false);
    });
    window->refreshSyncStatus();
    d->m_sync->connectSyncWindow(window);
    // A sync that starts or ends changes what the toolbar may offer, so its items are validated
    // again at each change.
    QObject::connect(d->m_syncController, &MVSyncController::syncInProgressChanged, window,
                     &EditWindowController::validateToolbar);
    // Observing starts last, when the manager, the settings and the window are connected. The
    // cloud authorization is observed again by prepareSyncConfiguration after an unlock.
    d->observeSettings();
    d->observeCloudAuthorization();
}
