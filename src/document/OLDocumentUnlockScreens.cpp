// The document's unlock and set-up screens, and its side of opening and creating the
// database: the schema brought up to date, the session, the work after the unlock and the fatal
// database errors.

#include "document/OLDocumentUnlockScreens.h"

#include "document/OLDocumentTexts.h"
#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DMPreferences.h"
#include "mainwindow/EditWindowController.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "util/OLAppStateKeys.h"
#include "document/OLDatabaseRecovery.h"
#include "document/OLDocument.h"
#include "document/OLEntrySelectionTarget.h"
#include "document/OLLoginView.h"
#include "document/OLLoginViewController.h"
#include "document/OLPostLoginStartup.h"
#include "document/OLSetupView.h"
#include "document/OLSetupViewController.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

namespace {
// The auto-lock rows of the preferences table.
const QString AutolockEnabledName = QStringLiteral("OLAutolockEnabledPreferenceKey");
const QString AutolockDurationName = QStringLiteral("OLAutolockTimerDurationPreferenceKey");

using OLDocumentTexts::tr;
} // namespace

OLDocumentUnlockScreens::OLDocumentUnlockScreens(OLDocument* document) : m_document(document) {}

// Defined here because the header only forward-declares the three controllers, and deleting them
// through unique_ptr needs their full types.
OLDocumentUnlockScreens::~OLDocumentUnlockScreens() = default;

// Screens.

void OLDocumentUnlockScreens::installLoginScreens() {
    // The login controller doubles as the mark that the screens are in place, so a second call
    // cannot replace views the main window already holds.
    if (m_loginViewController)
        return;
    // Used unchecked below, so the document must already have its main window.
    EditWindowController* main = m_document->editWindowController();
    m_loginViewController = std::make_unique<OLLoginViewController>(m_document, main);
    main->setUnlockView(m_loginViewController->loginView());
    m_setupViewController = std::make_unique<OLSetupViewController>(m_document);
    m_setupViewController->setDelegate(this);
    main->setSetupView(m_setupViewController->view());
    // The login controller sees the main window's events before the window does. Qt drops the
    // filter by itself when the controller is destroyed.
    main->window()->installEventFilter(m_loginViewController.get());
    // Comes last, since it needs the login controller and the menu of its options button.
    installRecoveryCommand();
}

void OLDocumentUnlockScreens::installRecoveryCommand() {
    // Holds a plain pointer to the login controller. It is declared after that controller in the
    // class, so it is destroyed first and the pointer stays valid for its whole life.
    m_databaseRecovery = std::make_unique<OLDatabaseRecovery>(m_document, m_loginViewController.get());
    // Offered in the unlock screen's options only while Ctrl and Alt are held.
    QMenu* options = m_loginViewController->loginOptionsPopupButton()->menu();
    QAction* recover = options->addAction(tr("Recover Damaged Database…"));
    recover->setObjectName(QStringLiteral("recoverDb:"));
    recover->setVisible(false);
    OLLoginView* view = m_loginViewController->loginView();
    // Decided anew at each opening of the menu: the keys held at that moment go to the view, which
    // then answers whether both are down. Setting the visibility once would freeze the state of
    // the first opening.
    QObject::connect(options, &QMenu::aboutToShow, recover, [recover, view] {
        view->flagsChanged(QGuiApplication::queryKeyboardModifiers());
        recover->setVisible(view->cmdAndOptionPressed());
    });
    QObject::connect(recover, &QAction::triggered, m_databaseRecovery.get(), &OLDatabaseRecovery::recoverDb);
}

void OLDocumentUnlockScreens::setupViewControllerDidFinish(OLSetupViewController* controller,
                                                           const QVariantMap& configuration) {
    (void)controller;
    (void)configuration;
    // The configuration is not read here; the main window goes on the same way whatever the set-up
    // chose.
    m_document->editWindowController()->setupFinished();
}

// The manager's delegate.

void OLDocumentUnlockScreens::didOpenDatabase(SealbaseManager* manager) {
    // The order matters: the schema is migrated first, the session opens on the migrated database,
    // and only then is the application marked unlocked. A failed migration returns before any of
    // this.
    const int version = manager->schemaVersion();
    if (version != OrlithSchemaManager::CurrentSchemaVersion)
        qCInfo(lcDocument).noquote() << QStringLiteral("Upgrading databases, found old version %1").arg(version);
    // Also for a current database: one made before the search index gets it here, before
    // the first search.
    Error error;
    // A database of a newer build is refused untouched; that leaves no usable database.
    if (!OrlithSchemaManager(manager).migrate(OrlithSchemaManager::CurrentSchemaVersion, &error)) {
        // Closed before the error is reported, so no refused database stays open behind the alert.
        manager->closeDatabase();
        didEncounterDatabaseError(manager, error);
        return;
    }
    MVSessionManager::openForSharedSession(manager);
    // Handed to the main thread; the clean-up below does not depend on it.
    MainThread::post([] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->setIsLocked(false);
    });
    cleanUpPreferencesIfNeeded(manager);
}

void OLDocumentUnlockScreens::cleanUpPreferencesIfNeeded(SealbaseManager* manager) {
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolForKey(OLPreferenceIDFixKey))
        return;
    // The mark is set only when the clean-up reports success, so a failed one is tried again at
    // the next opening and a successful one is not repeated.
    if (DMPreferences(manager).cleanUp(KeyloftPaths::applicationIdentifier(), AutolockEnabledName,
                                       AutolockDurationName))
        defaults.setBool(OLPreferenceIDFixKey, true);
}

void OLDocumentUnlockScreens::didCreateDatabase(SealbaseManager* manager) {
    // The same migration that upgrades an old database builds the schema of a new one, before the
    // session or the data need its tables.
    OrlithSchemaManager schema(manager);
    Error error;
    if (!schema.migrate(OrlithSchemaManager::CurrentSchemaVersion, &error)) {
        didEncounterDatabaseError(manager, error);
        return;
    }
    MVSessionManager::openForSharedSession(manager);
    MVSession& session = MVSession::sharedSession();
    // Unlike didOpenDatabase, this path starts the session at once and makes the main window its
    // apply delegate, before any data goes in.
    session.startSession();
    session.setApplyDelegate(m_document->editWindowController());
    // Leaves a database with schema and running session but without initial or sample data.
    if (m_defersInstallingInitialData)
        return;
    // The initial data is required, so a failure here ends the application like a failed
    // migration.
    if (!schema.installInitialData(&error)) {
        didEncounterDatabaseError(manager, error);
        return;
    }
    // A second schema manager on the same database carries the sample SQL, so that of the first
    // stays as it was.
    OrlithSchemaManager sample(manager);
    sample.setInitialDataSQL(OrlithSchemaManager::bundledSampleDataSQL());
    // The sample data is optional: a failure is logged and the new database stays in use.
    if (!sample.installSampleData(&error))
        qCWarning(lcDocument).noquote() << "The sample data was not installed:" << error.toString();
}

void OLDocumentUnlockScreens::didEncounterDatabaseError(SealbaseManager* manager, const Error& error) {
    (void)manager;
    qCCritical(lcDocument).noquote()
        << QStringLiteral("Database error reported, application will terminate: %1").arg(error.toString());
    // The user gets a general text, the log the full error. The alert needs the main thread,
    // whatever thread reported the error.
    MainThread::run([this] {
        fatalAlert(tr("Keyloft encountered a database error and will close."),
                   tr("The error has been logged, try re-starting the application."));
    });
}

void OLDocumentUnlockScreens::didEncounterRekeyError(SealbaseManager* manager) {
    (void)manager;
    qCCritical(lcDocument) << "Error occurred during re-key, application will terminate.";
    // Ends the application as a database error does, but the text sends the user back to the
    // previous password.
    MainThread::run([this] {
        fatalAlert(tr("An error occured while re-keying the database."),
                   tr("Please re-start the application and use your previous password to login."));
    });
}

void OLDocumentUnlockScreens::fatalAlert(const QString& message, const QString& informative) {
    MVMacAlertController alert(message, informative, MVMacAlertController::Critical);
    // Without an application object there is nothing to run an orderly end, so the event loop is
    // left with exit code 1.
    const auto terminate = [] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->terminate();
        else
            QCoreApplication::exit(1);
    };
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default, terminate));
    EditWindowController* main = m_document->editWindowController();
    // A null parent is allowed: the error can come before there is a main window.
    alert.presentAlert(main ? main->window() : nullptr);
}

// After an unlock.

void OLDocumentUnlockScreens::loginComplete(EditWindowController* controller) {
    (void)controller;
    OLPostLoginStartup* startup = m_document->postLoginStartup();
    startup->postLogin();
    // Follows the start-up work. Of the two unlock paths here, only the one through the main
    // window removes this old copy.
    startup->deleteRollbackDatabaseInOldLocationIfPresent();
}

void OLDocumentUnlockScreens::loginFromHotKeyPanelController(OLHotKeyPanelController* panel) {
    (void)panel;
    OLPostLoginStartup* startup = m_document->postLoginStartup();
    // Set before postLogin, so the flag is already in place when the start-up work runs.
    startup->setLoggedInFromSWK(true);
    if (EditWindowController* main = m_document->editWindowController())
        main->window();
    startup->postLogin();
    // Reloaded after postLogin, so the list reflects what the start-up work has done.
    if (OLEntrySelectionTarget* target = m_document->selectionTarget())
        target->reloadData();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
}

void OLDocumentUnlockScreens::setupComplete(EditWindowController* controller) {
    (void)controller;
    // A finished set-up does not go through OLPostLoginStartup: this method itself marks the
    // application unlocked, loads the data and then brings up sync.
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
    m_document->loadData();
    // Only the WiFi type has its service started here; the observing and the configuration below
    // follow for every type.
    if (m_document->currentSyncType() == QLatin1String("OLSyncTypeWiFi"))
        m_document->syncController()->startSyncService();
    m_document->syncController()->startObservingNotifications();
    m_document->prepareSyncConfiguration();
}
