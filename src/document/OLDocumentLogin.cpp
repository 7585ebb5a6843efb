// The document's side of opening the database: the set-up's creation, the unlock, the work
// after every unlock, the loading of the lists and the fatal database errors.

#include "document/OLDocument.h"

#include "util/ApplicationDelegate.h"
#include "mainwindow/BlockingOperation.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMField.h"
#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSampleDataTranslator.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "mainwindow/EntryCommands.h"
#include "util/KeyloftPaths.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLAppStateKeys.h"
#include "document/OLDatabaseRecovery.h"
#include "editor/OLEditCategorySheetController.h"
#include "sync/OLEndSessionPoller.h"
#include "document/OLEntrySelectionTarget.h"
#include "document/OLLoginNotifications.h"
#include "document/OLLoginView.h"
#include "document/OLLoginViewController.h"
#include "document/OLMaintenanceSheets.h"
#include "document/OLPasswordResetController.h"
#include "util/OLPreferenceKeys.h"
#include "document/OLSetupView.h"
#include "document/OLSetupViewController.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "editor/OLTypesSheetController.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace {
const QString VisualizeConstraintsKey = QStringLiteral("NSConstraintBasedLayoutVisualizeMutuallyExclusiveConstraints");
// The auto-lock rows of the preferences table.
const QString AutolockEnabledName = QStringLiteral("OLAutolockEnabledPreferenceKey");
const QString AutolockDurationName = QStringLiteral("OLAutolockTimerDurationPreferenceKey");

template <class T> void sortByName(QList<QSharedPointer<T>>& list) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&collator](const QSharedPointer<T>& a, const QSharedPointer<T>& b) {
        return collator.compare(a->name(), b->name()) < 0;
    });
}

bool syncKeyExists() {
    const auto manager = MVSession::sharedSession().sessionClient().sessionManager();
    return manager && !manager->getSyncKey().isEmpty();
}
} // namespace

// Screens.

void OLDocument::installLoginScreens() {
    if (m_loginViewController)
        return;
    m_loginViewController = std::make_unique<OLLoginViewController>(this, m_editWindowController.get());
    m_editWindowController->setUnlockView(m_loginViewController->loginView());
    m_setupViewController = std::make_unique<OLSetupViewController>(this);
    m_setupViewController->setDelegate(this);
    m_editWindowController->setSetupView(m_setupViewController->view());
    m_editWindowController->window()->installEventFilter(m_loginViewController.get());
    installRecoveryCommand();
}

void OLDocument::installRecoveryCommand() {
    m_databaseRecovery = std::make_unique<OLDatabaseRecovery>(this, m_loginViewController.get());
    // Offered in the unlock screen's options only while Ctrl and Alt are held.
    QMenu* options = m_loginViewController->loginOptionsPopupButton()->menu();
    QAction* recover = options->addAction(tr("Recover Damaged Database…"));
    recover->setObjectName(QStringLiteral("recoverDb:"));
    recover->setVisible(false);
    OLLoginView* view = m_loginViewController->loginView();
    connect(options, &QMenu::aboutToShow, recover, [recover, view] {
        view->flagsChanged(QGuiApplication::queryKeyboardModifiers());
        recover->setVisible(view->cmdAndOptionPressed());
    });
    connect(recover, &QAction::triggered, m_databaseRecovery.get(), &OLDatabaseRecovery::recoverDb);
}

void OLDocument::setupViewControllerDidFinish(OLSetupViewController* controller, const QVariantMap& configuration) {
    (void)controller;
    (void)configuration;
    m_editWindowController->setupFinished();
}

// The manager's delegate.

void OLDocument::didOpenDatabase(SealbaseManager* manager) {
    const int version = manager->schemaVersion();
    if (version != OrlithSchemaManager::CurrentSchemaVersion)
        qCInfo(lcDocument).noquote() << QStringLiteral("Upgrading databases, found old version %1").arg(version);
    // Also for a current database: one made before the search index gets it here, before
    // the first search.
    Error error;
    // A database of a newer build is refused untouched; that leaves no usable database.
    if (!OrlithSchemaManager(manager).migrate(OrlithSchemaManager::CurrentSchemaVersion, &error)) {
        manager->closeDatabase();
        didEncounterDatabaseError(manager, error);
        return;
    }
    MVSessionManager::openForSharedSession(manager);
    MainThread::post([] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->setIsLocked(false);
    });
    cleanUpPreferencesIfNeeded(manager);
}

void OLDocument::cleanUpPreferencesIfNeeded(SealbaseManager* manager) {
    UserDefaults& defaults = UserDefaults::standard();
    if (defaults.boolForKey(OLPreferenceIDFixKey))
        return;
    if (DMPreferences(manager).cleanUp(KeyloftPaths::applicationIdentifier(), AutolockEnabledName,
                                       AutolockDurationName))
        defaults.setBool(OLPreferenceIDFixKey, true);
}

void OLDocument::didCreateDatabase(SealbaseManager* manager) {
    OrlithSchemaManager schema(manager);
    Error error;
    if (!schema.migrate(OrlithSchemaManager::CurrentSchemaVersion, &error)) {
        didEncounterDatabaseError(manager, error);
        return;
    }
    MVSessionManager::openForSharedSession(manager);
    MVSession& session = MVSession::sharedSession();
    session.startSession();
    session.setApplyDelegate(m_editWindowController.get());
    if (m_defersInstallingInitialData)
        return;
    if (!schema.installInitialData(&error)) {
        didEncounterDatabaseError(manager, error);
        return;
    }
    OrlithSchemaManager sample(manager);
    sample.setInitialDataSQL(OrlithSchemaManager::bundledSampleDataSQL());
    if (!sample.installSampleData(&error))
        qCWarning(lcDocument).noquote() << "The sample data was not installed:" << error.toString();
}

void OLDocument::didEncounterDatabaseError(SealbaseManager* manager, const Error& error) {
    (void)manager;
    qCCritical(lcDocument).noquote()
        << QStringLiteral("Database error reported, application will terminate: %1").arg(error.toString());
    MainThread::run([this] {
        fatalAlert(tr("Keyloft encountered a database error and will close."),
                   tr("The error has been logged, try re-starting the application."));
    });
}

void OLDocument::didEncounterRekeyError(SealbaseManager* manager) {
    (void)manager;
    qCCritical(lcDocument) << "Error occurred during re-key, application will terminate.";
    MainThread::run([this] {
        fatalAlert(tr("An error occured while re-keying the database."),
                   tr("Please re-start the application and use your previous password to login."));
    });
}

void OLDocument::fatalAlert(const QString& message, const QString& informative) {
    MVMacAlertController alert(message, informative, MVMacAlertController::Critical);
    const auto terminate = [] {
        if (ApplicationDelegate* app = ApplicationDelegate::shared())
            app->terminate();
        else
            QCoreApplication::exit(1);
    };
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default, terminate));
    QWidget* window = m_editWindowController ? m_editWindowController->window() : nullptr;
    alert.presentAlert(window);
}

// After an unlock.

void OLDocument::loginComplete(EditWindowController* controller) {
    (void)controller;
    postLogin();
    deleteRollbackDatabaseInOldLocationIfPresent();
}

void OLDocument::loginFromHotKeyPanelController(OLHotKeyPanelController* panel) {
    (void)panel;
    m_loggedInFromSWK = true;
    if (m_editWindowController)
        m_editWindowController->window();
    postLogin();
    if (m_selectionTarget)
        m_selectionTarget->reloadData();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
}

void OLDocument::postLogin() {
    m_postLoginLog.clear();
    const auto step = [this](const char* name) { m_postLoginLog.append(QString::fromLatin1(name)); };
    UserDefaults& defaults = UserDefaults::standard();
    ApplicationDelegate* app = ApplicationDelegate::shared();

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
    session.setApplyDelegate(m_editWindowController.get());
    step("session");
    insertStagedAutoFillWebsitesUsingDM(m_sealbaseManager);
    step("stagedAutoFill");
    prepareSyncConfiguration();
    step("syncConfiguration");
    disconnectDriveScopeIfNeeded();
    initializeFileSyncServices();
    if (m_editWindowController && m_editWindowController->currentScreen() == EditWindowController::Screen::Unlock) {
        m_editWindowController->showContentView();
        step("contentView");
    }
    NotificationCenter::defaultCenter().post(OLApplicationDidUnlockNotification);
    step("didUnlockNotification");
    const QString lastGUID = lastEntryGUID();
    loadData();
    step("loadData");
    if (m_currentSyncType == QLatin1String("OLSyncTypeWiFi"))
        m_syncController->startSyncService();
    m_syncController->startObservingNotifications();
    step("syncNotifications");
    checkForOldSyncSettings();
    step("legacySyncSettings");
    if (m_sealbaseManager->isOlderThanLastOpened()) {
        warnAboutOlderDatabase();
        step("olderDatabaseWarning");
    }
    if (app && !app->applicationLaunchedAgent() && app->hasOpenFileRequest()) {
        app->respondToOpenFileRequest();
        step("openFileRequest");
    }
    if (!m_editEntryAfterLogin.isEmpty()) {
        const QString guid = m_editEntryAfterLogin;
        m_editEntryAfterLogin.clear();
        editEntryWithGUID(guid);
        step("editRequestedEntry");
    } else {
        selectEntryWithGUID(lastGUID);
        step("selectLastEntry");
        if (defaults.boolForKey(OLPreferenceDefaultFocusToSearchKey) && !m_loggedInFromSWK) {
            QPointer<EditWindowController> controller = m_editWindowController.get();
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
void OLDocument::warnAboutOlderDatabase() {
    MVMacAlertController alert(tr("The database is older than the one last opened on this computer."),
                               tr("Changes made since then are not in it. If you did not revert to a backup, the "
                                  "file may have been replaced by an older copy."),
                               MVMacAlertController::Warning);
    alert.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default));
    alert.presentAlert(m_editWindowController ? m_editWindowController->window() : nullptr);
}

void OLDocument::setupComplete(EditWindowController* controller) {
    (void)controller;
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
    loadData();
    if (m_currentSyncType == QLatin1String("OLSyncTypeWiFi"))
        m_syncController->startSyncService();
    m_syncController->startObservingNotifications();
    prepareSyncConfiguration();
}

// Lists.

void OLDocument::loadData() {
    try {
        QList<QSharedPointer<DMMode>> modes = DMMode::getModes();
        sortByName(modes);
        m_modes = modes;
        QList<QSharedPointer<DMCategory>> categories = DMCategory::getCategories();
        sortByName(categories);
        m_categories = categories;
        loadTypes();
    } catch (const DataModelException& exception) {
        qCWarning(lcDocument).noquote()
            << QStringLiteral("WARNING: Execption caught while loading data from database: %1").arg(exception.reason());
        MVMacAlertController alert(tr("Error: unable to load database"),
                                   tr("Keyloft was unable to load your data, consider quitting or restoring from "
                                      "backup. Underlying error: %1")
                                       .arg(exception.reason()),
                                   MVMacAlertController::Warning);
        alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default));
        alert.presentAlert(m_editWindowController ? m_editWindowController->window() : nullptr);
    }
    if (m_selectionTarget)
        m_selectionTarget->reloadData();
}

void OLDocument::loadTypes() {
    loadTypesForSortOrder(int(UserDefaults::standard().integerForKey(OLCustomizeLabelsSortKey)));
}

void OLDocument::loadTypesForSortOrder(int order) {
    QList<QSharedPointer<DMType>> types;
    if (order != 0) {
        types = DMType::getTypes();
        std::stable_sort(types.begin(), types.end(),
                         [](const QSharedPointer<DMType>& a, const QSharedPointer<DMType>& b) {
                             return a->frequency() > b->frequency();
                         });
    } else {
        types = DMType::getTypesAlphabeticalSort();
        sortByName(types);
    }
    m_types = types;
    m_typesSortOrder = order;
}

// Selection.

QString OLDocument::lastEntryGUID() const {
    const QVariant value =
        m_sealbaseManager->scalar(QStringLiteral("SELECT value FROM preferences WHERE name = ? AND scope = ?;"),
                                  {OLSettingLastEntryGUID, KeyloftPaths::applicationIdentifier()});
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

void OLDocument::selectEntryWithGUID(const QString& guid) {
    selectEntry(guid, false);
}

void OLDocument::editEntryWithGUID(const QString& guid) {
    selectEntry(guid, true);
}

void OLDocument::selectEntry(const QString& guid, bool thenEdit) {
    if (guid.isEmpty() || !m_selectionTarget)
        return;
    QSharedPointer<DMEntry> entry = DMEntry::entryWithKey(guid);
    QSharedPointer<DMCategory> category;
    if (entry) {
        entry->load();
        category = DMCategory::categoryWithKey(entry->category_id());
    }
    if (!entry || !category) {
        selectFirstCategoryWithEntries();
        return;
    }
    category->load();
    OLEntrySelectionTarget* target = m_selectionTarget;
    // Queued on the document itself, so the selection is dropped if the document goes first.
    QMetaObject::invokeMethod(
        this,
        [target, category, entry, thenEdit, this] {
            if (m_selectionTarget != target)
                return;
            target->selectCategory(category);
            target->selectEntry(entry);
            if (thenEdit)
                target->editEntry();
        },
        Qt::QueuedConnection);
}

void OLDocument::selectFirstCategoryWithEntries() {
    const int count = int(m_categories.size());
    int row = 0;
    m_selectionTarget->selectCategoryRow(row);
    while (row < count && m_selectionTarget->entryListIsEmpty())
        m_selectionTarget->selectCategoryRow(++row);
}

// Legacy settings.

void OLDocument::checkForOldSyncSettings() {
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
        const auto choose = [](const char* type) {
            return [type] { UserDefaults::standard().setString(OLSyncTypePreferenceKey, QString::fromLatin1(type)); };
        };
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Use Desktop WiFi"), MVAlertAction::Default, choose("OLSyncTypeWiFi")));
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Use Dropbox"), MVAlertAction::Default, choose("OLSyncTypeDropbox")));
        alert.addAction(
            MVAlertAction::actionWithTitle(tr("Disable Sync"), MVAlertAction::Default, choose("OLSyncTypeNone")));
        alert.presentAlert(m_editWindowController ? m_editWindowController->window() : nullptr);
        defaults.setValue(OLSyncLocalFolderBookmarkDataKey, bookmark);
    }
    defaults.removeObject(OLEnableSyncListenerOnStartUpKey);
    defaults.removeObject(MVDropboxURLBookmarkData);
}

// Autofill.

void OLDocument::insertStagedAutoFillWebsitesUsingDM(SealbaseManager* manager) {
    const QString path = QFileInfo(manager->databasePath()).dir().filePath(DMStagedAutoFillWebsitesDbName);
    if (!QFileInfo::exists(path))
        return;
    const QString schemaName = DMStagedAutoFillWebsitesDbName.section(QLatin1Char('.'), 0, 0);
    Error error;
    QString password = manager->cachedPassword().toString();
    const bool attached =
        manager->execute(QStringLiteral("ATTACH DATABASE ? AS ? KEY ?"), {path, schemaName, password}, &error);
    wipeString(password);
    if (!attached) {
        qCWarning(lcDocument).noquote() << "The staged autofill file could not be read:" << error.toString();
    } else {
        // The schema name is our own constant, never outside input.
        const SqlRows rows = manager->rowsFor(
            QStringLiteral("SELECT DISTINCT entry_id, type_id, value FROM %1.staged_fields;").arg(schemaName));
        int added = 0;
        for (const SqlRow& row : rows) {
            try {
                QSharedPointer<DMEntry> entry = DMEntry::entryWithKey(row.value(QStringLiteral("entry_id")).toString());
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
                ++added;
            } catch (const DataModelException& exception) {
                qCWarning(lcDocument).noquote() << "A staged autofill website was not added:" << exception.reason();
            }
        }
        qCInfo(lcDocument) << "Here's the result of adding the entry -" << added;
        manager->execute(QStringLiteral("DETACH DATABASE ?"), {schemaName});
    }
    QFile::remove(path);
}

void OLDocument::presentedSubitemDidChange(const QString& path) {
    if (QFileInfo(path).fileName() != DMStagedAutoFillWebsitesDbName)
        return;
    // While locked the file waits for the next unlock.
    if (!m_sealbaseManager->isDatabaseUnlocked())
        return;
    insertStagedAutoFillWebsitesUsingDM(m_sealbaseManager);
    // Loaded again: the lists show the document's categories, which the user may have
    // changed since the unlock.
    loadData();
}

// Sync services.

void OLDocument::prepareSyncConfiguration() {
    observeCloudAuthorization(); // the lock removed the document's observers
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    configuration.setInitializing(true);
    configuration.setHasSyncKey(syncKeyExists());
    if (configuration.syncServiceType() != MVSyncConfiguration::KeyloftCloud) {
        configuration.setInitializing(false);
        MVSession::sharedSession().endSession();
        return;
    }
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    state.setKeyloftCloudStatus(KFSyncStatus::statusInitializing());
    if (state.keyloftCloudStatus().state != KFSyncStatus::Ready)
        state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
    SealbaseManager* manager = m_sealbaseManager;
    initializeKeyloftCloudServiceWithCompletion([this, manager] {
        KeyloftSyncState::sharedState().syncConfiguration().setInitializing(false);
        if (manager->isDatabaseUnlocked()) {
            MVSession::sharedSession().endSession();
            startEndSessionPolling();
        }
    });
}

OLEndSessionPoller* OLDocument::endSessionPoller() {
    if (!m_endSessionPoller) {
        m_endSessionPoller = std::make_unique<OLEndSessionPoller>();
        // Gates 3 to 8 of the polling, in their order.
        m_endSessionPoller->setBusyReason([this]() -> QString {
            if (m_maintenanceSheets && m_maintenanceSheets->isIntegrityCheckRunning())
                return QStringLiteral("Integrity Checker running");
            if (m_maintenanceSheets && m_maintenanceSheets->isRekeyUnderway())
                return QStringLiteral("Rekey underway");
            EditWindowController* main = m_editWindowController.get();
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

void OLDocument::startEndSessionPolling() {
    QPointer<OLEndSessionPoller> poller = endSessionPoller();
    MainThread::post([poller] {
        if (poller)
            poller->start();
    });
}

void OLDocument::stopEndSessionPolling() {
    if (m_endSessionPoller)
        m_endSessionPoller->stop();
}
