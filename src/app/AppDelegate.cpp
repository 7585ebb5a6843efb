#include "app/AppDelegate.h"

#include "app/AppPostLoginPromptHost.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "sync/account/KFAccountWindowController.h"
#include "info/OLAboutViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"

#include "app/AppServices.h"
#include "mainwindow/BlockingOperation.h"
#include "app/DesktopAppServices.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/foundation/Error.h"
#include "platform/desktop/IdleClock.h"
#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVStatisticsDelivery.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/foundation/NotificationCenter.h"
#include "app/OLAppPreferencesDelegate.h"
#include "util/OLAppStateKeys.h"
#include "app/OLAutolockConfiguration.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "document/OLDocumentPackage.h"
#include "quickaccess/OLHKRegistrationManager.h"
#include "preferences/OLHotKeyCombination.h"
#include "export/OLImageExportOperation.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "import/structured/OLOnePuxImportOperation.h"
#include "util/OLPreferenceKeys.h"
#include "app/OLUpdater.h"
#include "util/OwnerOnlyFiles.h"
#include "preferences/PreferenceController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include <filesystem>
#include <system_error>

static void initAppResources() {
    Q_INIT_RESOURCE(app);
}

namespace {
const QString PostLockNotificationKey = QStringLiteral("OLPreferencesPostLockNotificationKey");
const QString FirstLaunchDateKey = QStringLiteral("OLFirstLaunchDateKey");

bool exists(const QString& path) {
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}
} // namespace

QString AppDelegate::backupPathKey() {
    return OLBackupPathPreferenceKey;
}

QString AppDelegate::hotKeyKey() {
    return OLSidewickAgentHotKeyPreferenceKey;
}

QVariantMap AppDelegate::defaultHotKey() {
    return OLHotKeyCombination::linuxDefault().plist();
}

void AppDelegate::setupDefaults() {
    setupDefaults(UserDefaults::standard());
}

void AppDelegate::setupDefaults(UserDefaults& defaults) {
    initAppResources();
    Error error;
    QVariantMap fallbacks = PropertyList::readFile(QStringLiteral(":/app/OLUserDefaults.plist"), &error).toMap();
    if (error)
        qCWarning(lcApp).noquote() << "Unable to read the defaults resource:" << error.toString();
    fallbacks.insert(backupPathKey(), KeyloftPaths::backupsFolder());
    fallbacks.insert(hotKeyKey(), defaultHotKey());
    defaults.registerDefaults(fallbacks);
}

AppDelegate::AppDelegate(std::unique_ptr<AppServices> services, QObject* parent)
    : QObject(parent), m_services(services ? std::move(services) : std::make_unique<DesktopAppServices>()) {
    // First of all, so that it becomes the shared document controller.
    m_docController = std::make_unique<OLDocumentController>();
    m_menus = std::make_unique<AppMenuBar>(*this);
    m_locking = std::make_unique<AppLockController>(*this);
    m_requests = std::make_unique<AppRequests>(*this);
    m_commands = std::make_unique<AppCommands>(*this);
    m_cloudServerSettingsCustomized = false;
    m_isLocked = true;
    m_applicationLaunchedAgent = false;
    m_autolockConfiguration = std::make_unique<OLAutolockConfiguration>();
    m_preferencesDelegate = std::make_unique<OLAppPreferencesDelegate>(*m_autolockConfiguration);
    OLPreferencesDelegate::setShared(m_preferencesDelegate.get());
    m_buildVariant = 1;
    m_lastActiveDate = QDateTime::currentDateTimeUtc();
    ApplicationDelegate::setShared(this);
    m_promptHost = std::make_unique<AppPostLoginPromptHost>(*this);
    OLPostLoginPromptHost::setShared(m_promptHost.get());
    NotificationCenter::defaultCenter().addObserver(
        OLAutolockConfiguration::changeNotification(), m_autolockConfiguration.get(), this,
        [this](const Notification& n) {
            m_locking->autolockConfigChanged(n.userInfo.value(OLAutolockConfiguration::whatChangedKey()).toString());
        });
}

AppDelegate::~AppDelegate() {
    if (ApplicationDelegate::shared() == this)
        ApplicationDelegate::setShared(nullptr);
    if (OLPostLoginPromptHost::shared() == m_promptHost.get())
        OLPostLoginPromptHost::setShared(nullptr);
    if (OLPreferencesDelegate::shared() == m_preferencesDelegate.get())
        OLPreferencesDelegate::setShared(nullptr);
    NotificationCenter::defaultCenter().removeObserversFor(this);
    if (m_statistics)
        MVStatisticsMessenger::sharedMessenger().setDelivery({});
    // The timers run on the services' clock, which goes with the services.
    m_locking->releaseClock();
}

void AppDelegate::applicationWillFinishLaunching() {
    step(QStringLiteral("willFinishLaunching"));
    OwnerOnlyFiles::restrictNewFiles();
    OwnerOnlyFiles::tightenExisting();
    MVEraseboard::sharedEraseboard();
    startUpdater();
}

void AppDelegate::applicationDidFinishLaunching() {
    UserDefaults& defaults = UserDefaults::standard();
    step(QStringLiteral("didFinishLaunching"));
    m_locking->setLockingNotificationEnabled(defaults.boolForKey(PostLockNotificationKey));
    connect(&defaults, &UserDefaults::valueChanged, this, &AppDelegate::userDefaultsDidChange);
    NotificationCenter::defaultCenter().addObserver(
        MVApplicationOpenURLNotification, nullptr, this,
        [this](const Notification& n) { requestedOpenURL(n.userInfo.value(QStringLiteral("url")).toUrl()); });
    observeStartupNotifications();
    step(QStringLiteral("observers"));

    if (!setupDocumentsDirectory())
        return;
    // What a killed import or attachment export left unpacked or staged holds secrets.
    OLOnePuxImportOperation::removeLeftovers();
    OLImageExportOperation::removeLeftovers();

    const bool launchedByAgent = decideLaunchedByHelperAgent();
    m_launchSequenceIsRemote = launchedByAgent;
    m_applicationLaunchedAgent = launchedByAgent;
    step(launchedByAgent ? QStringLiteral("launchedByHelperAgent") : QStringLiteral("ordinaryLaunch"));

    OLHKRegistrationManager& bridge = OLHKRegistrationManager::defaultManager();
    bridge.setHotKeyPressedHandler([this] { sidewickAgentHotkeyPressed(); });
    bridge.observeAgentNotifications();
    step(QStringLiteral("observeAgentNotifications"));

    loadCloudServerConfiguration();
    if (!defaults.hasStoredValue(FirstLaunchDateKey))
        defaults.setValue(FirstLaunchDateKey, QDateTime::currentDateTimeUtc());

    launchDefaultDocument(true);
    if (m_terminating)
        return;
    adoptDocument(document());
    if (defaults.boolForKey(OLAnonymousStatisticsPreference))
        enableStatisticsCollection();
    MVStatisticsMessenger::sharedMessenger().postString(MVStatisticsMessenger::nameForStatisticsAction(1), 3);

    if (!defaults.hasStoredValue(OLTouchIDKeychainGroupNameKey))
        defaults.setString(OLTouchIDKeychainGroupNameKey, KeyloftPaths::applicationIdentifier());
    registerNotificationActions();
    step(QStringLiteral("launchComplete"));
}

void AppDelegate::adoptDocument(OLDocument* doc) {
    if (!doc || doc == m_adoptedDocument)
        return;
    EditWindowController* controller = doc->editWindowController();
    if (!controller)
        return;
    m_adoptedDocument = doc;
    doc->setLockSequence([this](OLDocument::LockCompletion done) { lockApplicationWithCompletion(std::move(done)); });
    connect(doc, &QObject::destroyed, this, [this, doc] {
        if (m_adoptedDocument == doc)
            m_adoptedDocument = nullptr;
    });
    controller->installMenus(installMenuBar(controller->mainWindow()));
    controller->setNotifier(&m_services->notifier());
    connect(this, &AppDelegate::lockStateChanged, controller, &EditWindowController::validateToolbar);
    connect(this, &AppDelegate::lockStateChanged, controller, &EditWindowController::validateMenuItems);
    connect(controller->content()->blockingOperation(), &BlockingOperation::stateChanged, this,
            &AppDelegate::validateMenuItems);
    controller->validateToolbar();
}

bool AppDelegate::setupDocumentsDirectory() {
    const QString folder = KeyloftPaths::databaseFolder();
    const QString legacy = KeyloftPaths::legacyDatabaseFolder();
    m_documentsURL = folder;
    if (!exists(folder) && exists(legacy)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        std::error_code moveError;
        std::filesystem::rename(legacy.toStdString(), folder.toStdString(), moveError);
        if (!moveError) {
            step(QStringLiteral("movedDatabaseFolder"));
        } else {
            // Keep working on the older folder for this run.
            m_documentsURL = legacy;
            const QString reason = QString::fromStdString(moveError.message());
            qCWarning(lcApp).noquote()
                << QStringLiteral("Error: unable to upgrade database to group container storage (%1)").arg(reason);
            m_services->runAlert(tr("Upgrade Error"),
                                 tr("Unable to move the database file to application group container: %1").arg(reason));
            step(QStringLiteral("usingLegacyDatabaseFolder"));
        }
    } else if (!exists(folder)) {
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            m_services->runAlert(
                tr("Unable to create database directory"),
                tr("Attempt to create path %1 failed, error message: %2").arg(folder, tr("Unknown error")));
            m_terminating = true;
            m_services->terminate();
            return false;
        }
        step(QStringLiteral("createdDatabaseFolder"));
    }
    m_docController->setDocumentsDirectory(m_documentsURL);
    return true;
}

bool AppDelegate::decideLaunchedByHelperAgent() {
    const QString sentinel = KeyloftPaths::hotKeyLaunchSentinelPath();
    if (!exists(sentinel))
        return false;
    QFile file(sentinel);
    if (!file.remove()) {
        qCWarning(lcApp).noquote() << QStringLiteral("Warning: Unable to remove sentinal file at '%1', error: %2")
                                          .arg(sentinel, file.errorString());
        qCWarning(lcApp) << "Launch will precede but things might get weird later, remove the file manually";
    }
    return m_services->isHelperAgentRunning();
}

QString AppDelegate::databasePackagePath() const {
    return QDir(m_documentsURL).filePath(OLDocumentPackage::fileName());
}

void AppDelegate::launchDefaultDocument(bool display) {
    launchDefaultDocument(display, nullptr);
}

void AppDelegate::launchDefaultDocument(bool display, const std::function<void()>& completion) {
    const QString path = databasePackagePath();
    const QString legacyPath = QDir(m_documentsURL).filePath(OLDocumentPackage::legacyFileName());
    if (!exists(path) && exists(legacyPath)) {
        if (!QDir().rename(legacyPath, path)) {
            fail(QStringLiteral("Unable to adjust name of database file! Error: %1"),
                 Error(OLDocumentPackage::errorDomain(), OLDocumentPackage::WriteError,
                       tr("Unable to rename the database file.")));
            return;
        }
        step(QStringLiteral("renamedLegacyPackage"));
    } else if (!exists(path)) {
        createDefaultDocument(path);
        return;
    }

    OLDocument* document = openDocumentOrTerminate(path, display && !m_launchSequenceIsRemote);
    if (!document)
        return;
    step(QStringLiteral("openedDocument"));
    if (m_launchSequenceIsRemote) {
        document->launchHotKeyPanelController();
        m_launchSequenceIsRemote = false;
        step(QStringLiteral("showedQuickAccessPanel"));
    }
    if (completion)
        completion();
}

void AppDelegate::createDefaultDocument(const QString& path) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(OLSetupVersionKey, QCoreApplication::applicationVersion());
    Error error;
    std::unique_ptr<OLDocument> made =
        m_docController->makeUntitledDocumentOfType(OLDocumentController::defaultType(), &error);
    if (!made) {
        fail(QStringLiteral("Unable to make a new untitled document! Error: %1"), error);
        return;
    }
    if (!made->saveToURL(QUrl::fromLocalFile(path), OLDocumentController::defaultType(), &error)) {
        fail(QStringLiteral("Unable to save the new document! Error: %1"), error);
        return;
    }
    made->setHasUndoManager(false);
    OLDocument* document = m_docController->addDocument(std::move(made));
    document->makeWindowControllers();
    document->showWindows();
    defaults.setBool(OLKeyloftCloudUpgradePromptKey, true);
    defaults.removeObject(OLSessionHaltingErrorKey);
    defaults.setBool(OLTouchIDAutoPromptKey, false);
    step(QStringLiteral("createdDocument"));
}

OLDocument* AppDelegate::openDocumentOrTerminate(const QString& path, bool display) {
    Error error;
    OLDocument* document = m_docController->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), display, &error);
    if (!document) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("Unable to open default document at %1, Error: %2").arg(path, error.toString());
        m_services->presentError(error);
        m_terminating = true;
        m_services->terminate();
        step(QStringLiteral("terminated"));
        return nullptr;
    }
    document->setHasUndoManager(false);
    return document;
}

void AppDelegate::fail(const QString& logLine, const Error& error) {
    qCWarning(lcApp).noquote() << logLine.arg(error.toString());
    m_services->presentError(error);
    m_terminating = true;
    m_services->terminate();
    step(QStringLiteral("terminated"));
}

void AppDelegate::sidewickAgentHotkeyPressed() {
    const QString path = databasePackagePath();
    if (!exists(path))
        return;
    OLDocument* document = openDocumentOrTerminate(path, false);
    if (document)
        document->launchHotKeyPanelController();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (!setupDocumentsDirectory())
        return true;
    if (!hasVisibleWindows) {
        launchDefaultDocument(true);
        if (OLDocument* doc = document(); doc && !m_terminating) {
            doc->makeWindowControllers();
            adoptDocument(doc);
            if (QWidget* window = editWindow(); window && !window->isVisible())
                doc->showWindows();
        }
    }
    if (QWidget* window = editWindow()) {
        window->raise();
        window->activateWindow();
    }
    return true;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    // Unlocked, the quit goes through the lock sequence: the edit in progress ends and is
    // saved, the sync session ends, the shown entry's look is recorded and the database is
    // closed; the lock's end then terminates. Locked (the unlock screen) nothing is open.
    EditWindowController* controller = editWindowController();
    if (m_locking->locksInProgress() > 0) {
        m_waitingForApplicationToTerminate = true; // a lock under way saves first; its end quits
        return TerminateReply::Later;
    }
    if (m_isLocked || !controller || !document())
        return TerminateReply::Now;
    if (m_waitingForApplicationToTerminate)
        return TerminateReply::Later; // a second quit while the first one waits
    m_waitingForApplicationToTerminate = true;
    emit lockRequestedForTermination();
    lockApplication();
    return TerminateReply::Later;
}

void AppDelegate::handleQuitEvent() {
    MVEraseboard::sharedEraseboard().clearOwnValue();
    if (applicationShouldTerminate() == TerminateReply::Now)
        m_services->quit();
}

void AppDelegate::userIsStillActive() {
    m_lastActiveDate = QDateTime::currentDateTimeUtc();
    m_locking->idleClock().noteActivity();
}

OLDocument* AppDelegate::document() const {
    return m_docController->firstDocument();
}

EditWindowController* AppDelegate::editWindowController() const {
    OLDocument* doc = document();
    return doc ? doc->editWindowController() : nullptr;
}

QWidget* AppDelegate::editWindow() const {
    EditWindowController* controller = editWindowController();
    return controller ? controller->window() : nullptr;
}

PreferenceController* AppDelegate::preferenceController() const {
    OLDocument* doc = document();
    return doc ? doc->preferenceController() : nullptr;
}

QString AppDelegate::buildVariantName() const {
    return OLAboutViewController::buildVariantName(m_buildVariant);
}

void AppDelegate::userDefaultsDidChange(const QString& key) {
    UserDefaults& defaults = UserDefaults::standard();
    if (key == OLAnonymousStatisticsPreference) {
        UserDefaults& group = UserDefaults::group();
        if (group.value(OLAnonymousStatisticsPreference) != defaults.value(OLAnonymousStatisticsPreference))
            group.setValue(OLAnonymousStatisticsPreference, defaults.value(OLAnonymousStatisticsPreference));
    } else if (key == PostLockNotificationKey) {
        // Desktop notifications need no permission: turning the setting on enables them.
        m_locking->setLockingNotificationEnabled(defaults.boolForKey(PostLockNotificationKey));
    } else if (key == OLPreferenceLockWithScreenKey) {
        m_locking->lockWithScreenPreferenceChanged();
    }
}

void AppDelegate::requestedOpenURL(const QUrl& url) {
    // Only web and mail addresses go to the desktop's handler; files and other schemes could
    // start programs.
    if (!MVBundledURLHandler::isOpenableURL(url)) {
        qCWarning(lcApp) << "Refused to open an address with scheme" << url.scheme();
        return;
    }
    m_services->openUrl(MVBundledURLHandler::handedOverURL(url));
}
