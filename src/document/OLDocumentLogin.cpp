// The document's side of opening the database: the set-up's creation, the unlock, the loading
// of the lists and the fatal database errors; the work after every unlock is OLPostLoginStartup's.

#include "document/OLDocument.h"

#include "util/ApplicationDelegate.h"
#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"
#include "platform/datamodel/DMMode.h"
#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMPreferences.h"
#include "platform/datamodel/DMSampleDataTranslator.h"
#include "platform/datamodel/DMType.h"
#include "platform/datamodel/DataModelException.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "util/KeyloftPaths.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVSessionManager.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/MainThread.h"
#include "util/OLAppStateKeys.h"
#include "document/OLDatabaseRecovery.h"
#include "document/OLEntrySelectionTarget.h"
#include "document/OLLoginView.h"
#include "document/OLLoginViewController.h"
#include "document/OLPasswordResetController.h"
#include "document/OLPostLoginStartup.h"
#include "util/OLPreferenceKeys.h"
#include "document/OLSetupView.h"
#include "document/OLSetupViewController.h"
#include "sync/OLSyncDefaultsKeys.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "platform/foundation/UserDefaults.h"

#include <QCollator>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace {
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
    m_startup->postLogin();
    m_startup->deleteRollbackDatabaseInOldLocationIfPresent();
}

void OLDocument::loginFromHotKeyPanelController(OLHotKeyPanelController* panel) {
    (void)panel;
    m_startup->setLoggedInFromSWK(true);
    if (m_editWindowController)
        m_editWindowController->window();
    m_startup->postLogin();
    if (m_selectionTarget)
        m_selectionTarget->reloadData();
    if (ApplicationDelegate* app = ApplicationDelegate::shared())
        app->setIsLocked(false);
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

// The work after an unlock (OLPostLoginStartup).

OLPostLoginStartup* OLDocument::postLoginStartup() const {
    return m_startup.get();
}

QStringList OLDocument::postLoginLog() const {
    return m_startup->postLoginLog();
}

bool OLDocument::loggedInFromSWK() const {
    return m_startup->loggedInFromSWK();
}

void OLDocument::setLoggedInFromSWK(bool on) {
    m_startup->setLoggedInFromSWK(on);
}

QString OLDocument::editEntryAfterLogin() const {
    return m_startup->editEntryAfterLogin();
}

void OLDocument::setEditEntryAfterLogin(const QString& guid) {
    m_startup->setEditEntryAfterLogin(guid);
}

void OLDocument::checkForOldSyncSettings() {
    m_startup->checkForOldSyncSettings();
}

void OLDocument::warnAboutOlderDatabase() {
    m_startup->warnAboutOlderDatabase();
}

void OLDocument::insertStagedAutoFillWebsitesUsingDM(SealbaseManager* manager) {
    m_startup->insertStagedAutoFillWebsitesUsingDM(manager);
}

void OLDocument::presentedSubitemDidChange(const QString& path) {
    m_startup->presentedSubitemDidChange(path);
}

void OLDocument::deleteRollbackDatabaseInOldLocationIfPresent() {
    m_startup->deleteRollbackDatabaseInOldLocationIfPresent();
}

void OLDocument::windowControllerPostLoginPromptsComplete(bool promptShown) {
    m_startup->windowControllerPostLoginPromptsComplete(promptShown);
}

OLEndSessionPoller* OLDocument::endSessionPoller() {
    return m_startup->endSessionPoller();
}

void OLDocument::startEndSessionPolling() {
    m_startup->startEndSessionPolling();
}

void OLDocument::stopEndSessionPolling() {
    m_startup->stopEndSessionPolling();
}
