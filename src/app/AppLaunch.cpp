// Start-up of the application delegate.
#include "app/AppLaunch.h"

#include "app/AppDelegate.h"
#include "app/AppServices.h"
#include "document/OLDocument.h"
#include "document/OLDocumentController.h"
#include "document/OLDocumentPackage.h"
#include "export/OLImageExportOperation.h"
#include "import/structured/OLOnePuxImportOperation.h"
#include "mainwindow/BlockingOperation.h"
#include "mainwindow/EditWindowContent.h"
#include "mainwindow/EditWindowController.h"
#include "platform/bioauth/MVBioAuthConfiguration.h"
#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVStatisticsDelivery.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "quickaccess/OLHKRegistrationManager.h"
#include "util/KeyloftPaths.h"
#include "util/OLAppStateKeys.h"
#include "util/OLPreferenceKeys.h"
#include "util/OwnerOnlyFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>
#include <QWidget>
#include <filesystem>
#include <system_error>

namespace {
const QString PostLockNotificationKey = QStringLiteral("OLPreferencesPostLockNotificationKey");
const QString FirstLaunchDateKey = QStringLiteral("OLFirstLaunchDateKey");
const QString SessionShouldEndNotification = QStringLiteral("MVSessionShouldEndNotification");

bool exists(const QString& path) {
    // QFileInfo::exists follows links and reports false for a link whose target is gone. The
    // second test counts such a link as present, so callers do not treat the path as free and
    // create or move something there.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// A flag of the build's configuration counts only when it is a true number.
bool flag(const UserDefaults& defaults, const QString& key) {
    // Text is ruled out by type because QVariant would turn a string such as "1" into true. A
    // missing key gives an invalid value, which converts to false.
    const QVariant value = defaults.value(key);
    return value.typeId() != QMetaType::QString && value.toBool();
}
} // namespace

void AppLaunch::applicationWillFinishLaunching() {
    m_app.step(QStringLiteral("willFinishLaunching"));
    // Comes before the updater starts, so that files made from then on already fall under the
    // restriction.
    OwnerOnlyFiles::restrictNewFiles();
    OwnerOnlyFiles::tightenExisting();
    MVEraseboard::sharedEraseboard();
    m_app.startUpdater();
}

void AppLaunch::applicationDidFinishLaunching() {
    UserDefaults& defaults = UserDefaults::standard();
    m_app.step(QStringLiteral("didFinishLaunching"));
    // The stored value is applied by hand once, because the valueChanged connection below reports
    // only later changes.
    m_app.m_locking->setLockingNotificationEnabled(defaults.boolForKey(PostLockNotificationKey));
    QObject::connect(&defaults, &UserDefaults::valueChanged, &m_app,
                     [this](const QString& key) { userDefaultsDidChange(key); });
    NotificationCenter::defaultCenter().addObserver(
        MVApplicationOpenURLNotification, nullptr, &m_app,
        [this](const Notification& n) { requestedOpenURL(n.userInfo.value(QStringLiteral("url")).toUrl()); });
    observeStartupNotifications();
    m_app.step(QStringLiteral("observers"));

    // On false the quit has already been requested and the user told, so the rest of the launch
    // must not run.
    if (!setupDocumentsDirectory())
        return;
    // What a killed import or attachment export left unpacked or staged holds secrets.
    OLOnePuxImportOperation::removeLeftovers();
    OLImageExportOperation::removeLeftovers();

    // Has to be settled before the document is launched, since that step reads
    // m_launchSequenceIsRemote to choose between the main window and the quick access panel. It
    // clears that flag after use but leaves m_applicationLaunchedAgent alone.
    const bool launchedByAgent = decideLaunchedByHelperAgent();
    m_app.m_launchSequenceIsRemote = launchedByAgent;
    m_app.m_applicationLaunchedAgent = launchedByAgent;
    m_app.step(launchedByAgent ? QStringLiteral("launchedByHelperAgent") : QStringLiteral("ordinaryLaunch"));

    OLHKRegistrationManager& bridge = OLHKRegistrationManager::defaultManager();
    // The handler is in place before the agent's notifications are observed, so a key press that
    // arrives at once is not lost.
    bridge.setHotKeyPressedHandler([app = &m_app] { app->sidewickAgentHotkeyPressed(); });
    bridge.observeAgentNotifications();
    m_app.step(QStringLiteral("observeAgentNotifications"));

    loadCloudServerConfiguration();
    // Written only when nothing is stored, so later launches keep the first date. It is kept in
    // UTC and does not depend on the time zone.
    if (!defaults.hasStoredValue(FirstLaunchDateKey))
        defaults.setValue(FirstLaunchDateKey, QDateTime::currentDateTimeUtc());

    m_app.launchDefaultDocument(true);
    // A document that cannot be opened or created sets m_terminating instead of returning an
    // error, so the flag is the way to notice the failure here.
    if (m_app.m_terminating)
        return;
    adoptDocument(m_app.document());
    // Covers a preference that was already on at launch. Switching it on later is handled in
    // observeStartupNotifications.
    if (defaults.boolForKey(OLAnonymousStatisticsPreference))
        m_app.enableStatisticsCollection();
    MVStatisticsMessenger::sharedMessenger().postAction(1, 3);

    // Filled in only when absent, so a group name that is already stored is kept.
    if (!defaults.hasStoredValue(OLTouchIDKeychainGroupNameKey))
        defaults.setString(OLTouchIDKeychainGroupNameKey, KeyloftPaths::applicationIdentifier());
    registerNotificationActions();
    m_app.step(QStringLiteral("launchComplete"));
}

void AppLaunch::adoptDocument(OLDocument* doc) {
    // Both the launch and the reopen path call this. Skipping the document already adopted keeps
    // the menus from being installed twice and the signals from being connected twice.
    if (!doc || doc == m_adoptedDocument)
        return;
    EditWindowController* controller = doc->editWindowController();
    // Returning before m_adoptedDocument is set leaves the document free to be adopted by a later
    // call, once its window controllers have been made.
    if (!controller)
        return;
    m_adoptedDocument = doc;
    // A lock that starts in the document is run by the delegate, which gets the document's
    // completion to call when it is done.
    doc->setLockSequence(
        [app = &m_app](OLDocument::LockCompletion done) { app->lockApplicationWithCompletion(std::move(done)); });
    // Forgetting a destroyed document matters because a new one could be allocated at the same
    // address and would then pass for adopted. The comparison leaves a document adopted since then
    // untouched.
    QObject::connect(doc, &QObject::destroyed, &m_app, [this, doc] {
        if (m_adoptedDocument == doc)
            m_adoptedDocument = nullptr;
    });
    controller->installMenus(m_app.installMenuBar(controller->mainWindow()));
    controller->setNotifier(&m_app.m_services->notifier());
    // The controller is the receiver, so Qt removes these connections by itself when the
    // controller is destroyed.
    QObject::connect(&m_app, &AppDelegate::lockStateChanged, controller, &EditWindowController::validateToolbar);
    QObject::connect(&m_app, &AppDelegate::lockStateChanged, controller, &EditWindowController::validateMenuItems);
    QObject::connect(controller->content()->blockingOperation(), &BlockingOperation::stateChanged, &m_app,
                     &AppDelegate::validateMenuItems);
    controller->validateToolbar();
}

// Settles which folder holds the database. An existing folder is used as it is. If only the legacy
// folder exists it is moved, or used in place when the move fails. If neither exists the folder is
// created. Only a failed creation returns false, after the quit has been requested.
bool AppLaunch::setupDocumentsDirectory() {
    const QString folder = KeyloftPaths::databaseFolder();
    const QString legacy = KeyloftPaths::legacyDatabaseFolder();
    m_app.m_documentsURL = folder;
    if (!exists(folder) && exists(legacy)) {
        // A rename does not create missing parent folders, so the parent of the new location is
        // made first.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        std::error_code moveError;
        // The overload with an error code reports failure instead of throwing. A move can fail for
        // ordinary reasons, for example when the two folders are on different file systems, and
        // the launch then goes on with the old folder.
        std::filesystem::rename(legacy.toStdString(), folder.toStdString(), moveError);
        if (!moveError) {
            m_app.step(QStringLiteral("movedDatabaseFolder"));
        } else {
            // Keep working on the older folder for this run.
            m_app.m_documentsURL = legacy;
            const QString reason = QString::fromStdString(moveError.message());
            qCWarning(lcApp).noquote()
                << QStringLiteral("Error: unable to upgrade database to group container storage (%1)").arg(reason);
            m_app.m_services->runAlert(
                tr("Upgrade Error"),
                tr("Unable to move the database file to application group container: %1").arg(reason));
            m_app.step(QStringLiteral("usingLegacyDatabaseFolder"));
        }
    } else if (!exists(folder)) {
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            m_app.m_services->runAlert(
                tr("Unable to create database directory"),
                tr("Attempt to create path %1 failed, error message: %2").arg(folder, tr("Unknown error")));
            m_app.m_terminating = true;
            m_app.m_services->terminate();
            return false;
        }
        m_app.step(QStringLiteral("createdDatabaseFolder"));
    }
    // Handed over only after the choice is final, because a failed move changes m_documentsURL
    // from the new folder back to the legacy one.
    m_app.m_docController->setDocumentsDirectory(m_app.m_documentsURL);
    return true;
}

bool AppLaunch::decideLaunchedByHelperAgent() {
    const QString sentinel = KeyloftPaths::hotKeyLaunchSentinelPath();
    if (!exists(sentinel))
        return false;
    QFile file(sentinel);
    // The marker counts for one launch only. If it stayed behind, a later ordinary start could be
    // taken for one made by the agent. A failed removal is logged but does not stop the launch.
    if (!file.remove()) {
        qCWarning(lcApp).noquote() << QStringLiteral("Warning: Unable to remove sentinal file at '%1', error: %2")
                                          .arg(sentinel, file.errorString());
        qCWarning(lcApp) << "Launch will precede but things might get weird later, remove the file manually";
    }
    // The marker alone is not enough: a file left over while no agent is running counts as an
    // ordinary launch.
    return m_app.m_services->isHelperAgentRunning();
}

void AppLaunch::launchDefaultDocument(bool display, const std::function<void()>& completion) {
    const QString path = m_app.databasePackagePath();
    const QString legacyPath = QDir(m_app.m_documentsURL).filePath(OLDocumentPackage::legacyFileName());
    // A package under the legacy name is renamed and then opened like any other. Only when neither
    // name exists is a new document created. If both exist, the one with the current name is
    // opened and the legacy one is left alone.
    if (!exists(path) && exists(legacyPath)) {
        if (!QDir().rename(legacyPath, path)) {
            fail(QStringLiteral("Unable to adjust name of database file! Error: %1"),
                 Error(OLDocumentPackage::errorDomain(), OLDocumentPackage::WriteError,
                       tr("Unable to rename the database file.")));
            return;
        }
        m_app.step(QStringLiteral("renamedLegacyPackage"));
    } else if (!exists(path)) {
        createDefaultDocument(path);
        return;
    }

    // The main window appears only if the caller wants it and the agent did not start the
    // application. With display true and the remote flag set, the document opens without its
    // window and the panel is shown below instead.
    OLDocument* document = openDocumentOrTerminate(path, display && !m_app.m_launchSequenceIsRemote);
    if (!document)
        return;
    m_app.step(QStringLiteral("openedDocument"));
    if (m_app.m_launchSequenceIsRemote) {
        document->launchHotKeyPanelController();
        // Cleared after its first use, so a later call in the same run, such as a reopen, shows
        // the main window again.
        m_app.m_launchSequenceIsRemote = false;
        m_app.step(QStringLiteral("showedQuickAccessPanel"));
    }
    if (completion)
        completion();
}

void AppLaunch::createDefaultDocument(const QString& path) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setString(OLSetupVersionKey, QCoreApplication::applicationVersion());
    Error error;
    // The document is owned here until it has been saved. Both early returns therefore destroy it,
    // and the document controller never holds a document that has no file.
    std::unique_ptr<OLDocument> made =
        m_app.m_docController->makeUntitledDocumentOfType(OLDocumentController::defaultType(), &error);
    if (!made) {
        fail(QStringLiteral("Unable to make a new untitled document! Error: %1"), error);
        return;
    }
    if (!made->saveToURL(QUrl::fromLocalFile(path), OLDocumentController::defaultType(), &error)) {
        fail(QStringLiteral("Unable to save the new document! Error: %1"), error);
        return;
    }
    made->setHasUndoManager(false);
    // Ownership passes to the document controller, so from here on made is empty and the returned
    // pointer must be used.
    OLDocument* document = m_app.m_docController->addDocument(std::move(made));
    document->makeWindowControllers();
    document->showWindows();
    // The same key that the upgrade prompt sets when it is answered.
    defaults.setBool(OLKeyloftCloudUpgradePromptKey, true);
    defaults.removeObject(OLSessionHaltingErrorKey);
    defaults.setBool(OLTouchIDAutoPromptKey, false);
    m_app.step(QStringLiteral("createdDocument"));
}

// A null result means that the error has been shown and the quit requested, so callers have only
// to return.
OLDocument* AppLaunch::openDocumentOrTerminate(const QString& path, bool display) {
    Error error;
    OLDocument* document =
        m_app.m_docController->openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), display, &error);
    if (!document) {
        qCWarning(lcApp).noquote()
            << QStringLiteral("Unable to open default document at %1, Error: %2").arg(path, error.toString());
        m_app.m_services->presentError(error);
        // The flag is set before terminate(), so code that runs during the quit already sees it.
        m_app.m_terminating = true;
        m_app.m_services->terminate();
        m_app.step(QStringLiteral("terminated"));
        return nullptr;
    }
    document->setHasUndoManager(false);
    return document;
}

// Ends the launch after an error that cannot be worked around. The log line needs a %1, which
// receives the error text. The method returns normally, so the caller must return right after it.
void AppLaunch::fail(const QString& logLine, const Error& error) {
    qCWarning(lcApp).noquote() << logLine.arg(error.toString());
    m_app.m_services->presentError(error);
    m_app.m_terminating = true;
    m_app.m_services->terminate();
    m_app.step(QStringLiteral("terminated"));
}

void AppLaunch::sidewickAgentHotkeyPressed() {
    const QString path = m_app.databasePackagePath();
    // With no database the key press is ignored. Creating one is left to launchDefaultDocument, so
    // the hot key never sets up a new database.
    if (!exists(path))
        return;
    // Display is off, so the key press asks for the panel and not for the main window.
    OLDocument* document = openDocumentOrTerminate(path, false);
    if (document)
        document->launchHotKeyPanelController();
}

bool AppLaunch::applicationShouldHandleReopen(bool hasVisibleWindows) {
    // The folder is checked again because it may have been moved or removed while the application
    // was running.
    if (!setupDocumentsDirectory())
        return true;
    if (!hasVisibleWindows) {
        m_app.launchDefaultDocument(true);
        if (OLDocument* doc = m_app.document(); doc && !m_app.m_terminating) {
            // adoptDocument gives up on a document without a window controller, so the controllers
            // are made first.
            doc->makeWindowControllers();
            adoptDocument(doc);
            if (QWidget* window = m_app.editWindow(); window && !window->isVisible())
                doc->showWindows();
        }
    }
    // Also runs when windows were already visible, so a reopen brings the main window to the front
    // in either case.
    if (QWidget* window = m_app.editWindow()) {
        window->raise();
        window->activateWindow();
    }
    return true;
}

void AppLaunch::userDefaultsDidChange(const QString& key) {
    UserDefaults& defaults = UserDefaults::standard();
    if (key == OLAnonymousStatisticsPreference) {
        UserDefaults& group = UserDefaults::group();
        // Copies the choice to the group defaults only if it differs, which avoids writing and
        // announcing a value that is already there.
        if (group.value(OLAnonymousStatisticsPreference) != defaults.value(OLAnonymousStatisticsPreference))
            group.setValue(OLAnonymousStatisticsPreference, defaults.value(OLAnonymousStatisticsPreference));
    } else if (key == PostLockNotificationKey) {
        // Desktop notifications need no permission: turning the setting on enables them.
        m_app.m_locking->setLockingNotificationEnabled(defaults.boolForKey(PostLockNotificationKey));
    } else if (key == OLPreferenceLockWithScreenKey) {
        m_app.m_locking->lockWithScreenPreferenceChanged();
    }
}

void AppLaunch::requestedOpenURL(const QUrl& url) {
    // Only web and mail addresses go to the desktop's handler; files and other schemes could
    // start programs.
    if (!MVBundledURLHandler::isOpenableURL(url)) {
        qCWarning(lcApp) << "Refused to open an address with scheme" << url.scheme();
        return;
    }
    m_app.m_services->openUrl(MVBundledURLHandler::handedOverURL(url));
}

void AppLaunch::observeStartupNotifications() {
    QObject::connect(&UserDefaults::standard(), &UserDefaults::valueChanged, &m_app, [this](const QString& key) {
        // Reacts only to switching on. A change to off starts nothing here.
        if (key == OLAnonymousStatisticsPreference &&
            UserDefaults::standard().boolForKey(OLAnonymousStatisticsPreference))
            m_app.enableStatisticsCollection();
    });
    NotificationCenter::defaultCenter().addObserver(
        SessionShouldEndNotification, nullptr, &m_app, [](const Notification&) {
            // Ending the session runs on a pool thread, so whoever posted the notification does
            // not wait for it.
            QThreadPool::globalInstance()->start([] { MVSession::sharedSession().endSession(); },
                                                 QThread::HighPriority);
        });
    QObject::connect(&m_app, &AppDelegate::lockStateChanged, &m_app, [this](bool locked) {
        // Messages queued in the meantime go out on unlocking. Locking sends nothing, and a
        // missing delivery object is skipped.
        if (MVStatisticsDelivery* statistics = m_app.statisticsDelivery(); !locked && statistics)
            statistics->deliverQueuedMessages();
    });
}

void AppLaunch::loadCloudServerConfiguration() {
    const UserDefaults& defaults = UserDefaults::standard();
    // The preferences give the starting configuration, and an override file may replace it below.
    CloudServerConfiguration configuration(defaults.stringForKey(KFServerHostnameKey),
                                           flag(defaults, QStringLiteral("KFServerUsesSeparatePortsKey")),
                                           flag(defaults, QStringLiteral("KFServerHTTPSOverrideKey")),
                                           flag(defaults, QStringLiteral("KFServerUsesPort4000Key")));
    const QString overridePath = KeyloftPaths::cloudServerOverridePath();
    if (QFileInfo::exists(overridePath)) {
        Error error;
        if (std::optional<CloudServerConfiguration> loaded =
                CloudServerConfiguration::loadConfigurationWithFileURL(overridePath, &error)) {
            qCInfo(lcApp).noquote() << QStringLiteral("Keyloft Cloud server settings have been overridden with a "
                                                      "CloudServerConfiguration.plist file: %1")
                                           .arg(loaded->hostname());
            m_app.m_cloudServerSettingsCustomized = true;
            // The file replaces the whole configuration and is not merged, so no host name or flag
            // from the preferences remains. If it cannot be read, the configuration from the
            // preferences stays in force and m_cloudServerSettingsCustomized is not set.
            configuration = *loaded;
        } else {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Error occurred while attempting to load CloudServerConfiguration override file: %1")
                       .arg(error.toString());
        }
    }
    // Stored before the service is installed, because that step works from the configured server.
    KeyloftSyncState::sharedState().setServerConfiguration(configuration);
    // With a server configured the session client talks to it (its tokens come from the keyring).
    KFCloudHTTPService::installForConfiguredServer();
    m_app.step(QStringLiteral("cloudServerConfiguration"));
}

void AppLaunch::registerNotificationActions() {
    // Notices that offer "Open Keyloft" carry this action; choosing it raises the main window.
    QObject::connect(&m_app.m_services->notifier(), &DesktopNotifier::actionInvoked, &m_app,
                     [this](const QString&, const QString& action) {
                         // On Linux desktops "default" is the action sent when the notice itself
                         // is clicked instead of a button. It is treated like the button, and
                         // other actions are ignored here.
                         if (action != AppDelegate::showKeyloftActionIdentifier() && action != QLatin1String("default"))
                             return;
                         m_app.showMainWindow();
                         // Fetched after showMainWindow, which may only just have created the
                         // window. It can still be null if no document could be opened.
                         if (QWidget* window = m_app.editWindow()) {
                             window->show();
                             window->raise();
                             window->activateWindow();
                         }
                     });
}
