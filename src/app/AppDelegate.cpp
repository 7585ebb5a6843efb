/*
 * Builds the application delegate, wires its parts together and runs the quit decision. The
 * constructor creates the document controller and the helper parts, each given a reference to the
 * delegate, then publishes raw pointers as shared instances, which the destructor withdraws. A
 * quit enters through handleQuitEvent, which asks applicationShouldTerminate whether to quit now
 * or wait for the lock sequence. The window and preference accessors look up the current document
 * on each call, so nothing here caches a pointer to it.
 */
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
#include "preferences/OLHotKeyCombination.h"
#include "synckey/OLOnBoardThisDeviceWindowController.h"
#include "util/OLPreferenceKeys.h"
#include "app/OLUpdater.h"
#include "preferences/PreferenceController.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>

#include <filesystem>
#include <system_error>

// Q_INIT_RESOURCE cannot be expanded inside a namespace, so it has a function of its own at global
// scope.
static void initAppResources() {
    Q_INIT_RESOURCE(app);
}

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

// The resource is registered before the read, because the ":/app/" path resolves only afterwards.
// A failed read is logged and not fatal: the backup folder and hot key are still registered.
void AppDelegate::setupDefaults(UserDefaults& defaults) {
    initAppResources();
    Error error;
    QVariantMap fallbacks = PropertyList::readFile(QStringLiteral(":/app/OLUserDefaults.plist"), &error).toMap();
    if (error)
        qCWarning(lcApp).noquote() << "Unable to read the defaults resource:" << error.toString();
    // Inserted after the read, so these two replace any value the resource holds under the same
    // keys; the backup folder is worked out at run time.
    fallbacks.insert(backupPathKey(), KeyloftPaths::backupsFolder());
    fallbacks.insert(hotKeyKey(), defaultHotKey());
    defaults.registerDefaults(fallbacks);
}

AppDelegate::AppDelegate(std::unique_ptr<AppServices> services, QObject* parent)
    : QObject(parent), m_services(services ? std::move(services) : std::make_unique<DesktopAppServices>()) {
    // First of all, so that it becomes the shared document controller.
    m_docController = std::make_unique<OLDocumentController>();
    // m_services is set in the initialiser list, so services() already works for these six parts.
    // The auto-lock configuration, preferences delegate and prompt host are still null here, so
    // the parts' constructors must not reach for them through the delegate.
    m_menus = std::make_unique<AppMenuBar>(*this);
    m_locking = std::make_unique<AppLockController>(*this);
    m_requests = std::make_unique<AppRequests>(*this);
    m_commands = std::make_unique<AppCommands>(*this);
    m_launch = std::make_unique<AppLaunch>(*this);
    m_statistics = std::make_unique<AppStatistics>(*this);
    m_cloudServerSettingsCustomized = false;
    // Starting locked means a quit before the first unlock is answered with Now, unless a lock is
    // in progress.
    m_isLocked = true;
    m_applicationLaunchedAgent = false;
    // Created before the preferences delegate, which takes a reference to it. The members are
    // declared in the same order, so the configuration is also destroyed after its user.
    m_autolockConfiguration = std::make_unique<OLAutolockConfiguration>();
    m_preferencesDelegate = std::make_unique<OLAppPreferencesDelegate>(*m_autolockConfiguration);
    OLPreferencesDelegate::setShared(m_preferencesDelegate.get());
    m_buildVariant = 1;
    m_lastActiveDate = QDateTime::currentDateTimeUtc();
    ApplicationDelegate::setShared(this);
    m_promptHost = std::make_unique<AppPostLoginPromptHost>(*this);
    OLPostLoginPromptHost::setShared(m_promptHost.get());
    // The callback captures this, so it is registered under this as observer, which lets the
    // destructor remove it with removeObserversFor.
    NotificationCenter::defaultCenter().addObserver(
        OLAutolockConfiguration::changeNotification(), m_autolockConfiguration.get(), this,
        [this](const Notification& n) {
            m_locking->autolockConfigChanged(n.userInfo.value(OLAutolockConfiguration::whatChangedKey()).toString());
        });
}

// Each shared pointer is cleared only if it still refers to this delegate's object, so a delegate
// registered later keeps its own. Members are destroyed in reverse order of declaration, so
// m_services goes before m_locking; the clock therefore has to be released here, while both still
// exist.
AppDelegate::~AppDelegate() {
    if (ApplicationDelegate::shared() == this)
        ApplicationDelegate::setShared(nullptr);
    if (OLPostLoginPromptHost::shared() == m_promptHost.get())
        OLPostLoginPromptHost::setShared(nullptr);
    if (OLPreferencesDelegate::shared() == m_preferencesDelegate.get())
        OLPreferencesDelegate::setShared(nullptr);
    NotificationCenter::defaultCenter().removeObserversFor(this);
    // The messenger is shared, so its delivery is reset only when this delegate has one.
    if (m_statistics->statisticsDelivery())
        MVStatisticsMessenger::sharedMessenger().setDelivery({});
    // The timers run on the services' clock, which goes with the services.
    m_locking->releaseClock();
}

QString AppDelegate::databasePackagePath() const {
    return QDir(m_documentsURL).filePath(OLDocumentPackage::fileName());
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    // Unlocked, the quit goes through the lock sequence: the edit in progress ends and is
    // saved, the sync session ends, the shown entry's look is recorded and the database is
    // closed; the lock's end then terminates. Locked (the unlock screen) nothing is open.
    EditWindowController* controller = editWindowController();
    // Tested before m_isLocked: if the running lock had already set that flag, the next test would
    // answer Now and quit before the save was finished. The lock may have begun for another
    // reason, such as idle time; setting the flag turns it into a quit.
    if (m_locking->locksInProgress() > 0) {
        m_waitingForApplicationToTerminate = true; // a lock under way saves first; its end quits
        return TerminateReply::Later;
    }
    if (m_isLocked || !controller || !document())
        return TerminateReply::Now;
    if (m_waitingForApplicationToTerminate)
        return TerminateReply::Later; // a second quit while the first one waits
    // Set before the lock starts, so that the lock's end finds the quit waiting even if it comes
    // quickly. For example, a first quit while unlocked sets the flag, emits the signal, locks and
    // returns Later; a second one then returns Later from one of the tests above without starting
    // another lock.
    m_waitingForApplicationToTerminate = true;
    emit lockRequestedForTermination();
    lockApplication();
    return TerminateReply::Later;
}

// The eraseboard is cleared before the decision, so it happens for both replies. On Later nothing
// more is done here, and the end of the lock sequence finishes the quit.
void AppDelegate::handleQuitEvent() {
    MVEraseboard::sharedEraseboard().clearOwnValue();
    if (applicationShouldTerminate() == TerminateReply::Now)
        m_services->quit();
}

// Activity is recorded twice: as a UTC date for lastActiveDate(), and on the idle clock of the
// lock controller.
void AppDelegate::userIsStillActive() {
    m_lastActiveDate = QDateTime::currentDateTimeUtc();
    m_locking->idleClock().noteActivity();
}

// Null while no document is open; the accessors below pass that on as null, so callers have to
// check.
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
