// Start-up pieces of the delegate: the updater, the observers installed when launch completes,
// the cloud server configuration and the notice action that brings Keyloft to the front.
#include "app/AppDelegate.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "info/OLAboutViewController.h"

#include "platform/corekeyloft/CloudServerConfiguration.h"
#include "platform/desktop/DesktopNotifier.h"
#include "mainwindow/EditWindowController.h"
#include "platform/corekeyloft/KFCloudHTTPService.h"
#include "util/KeyloftPaths.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/MVStatisticsDelivery.h"
#include "platform/foundation/NotificationCenter.h"
#include "util/OLPreferenceKeys.h"
#include "app/OLUpdater.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QWidget>

namespace {
const QString SessionShouldEndNotification = QStringLiteral("MVSessionShouldEndNotification");

// A flag of the build's configuration counts only when it is a true number.
bool flag(const UserDefaults& defaults, const QString& key) {
    const QVariant value = defaults.value(key);
    return value.typeId() != QMetaType::QString && value.toBool();
}
} // namespace

QString AppDelegate::showKeyloftActionIdentifier() {
    return QStringLiteral("OLKeyloftCloudPasswordRequiredNotificationShowKeyloftActionIdentifier");
}

void AppDelegate::startUpdater() {
    m_updater = std::make_unique<OLUpdater>();
    m_updater->setPresenter([this](const OLUpdater::Message& message) {
        auto* box = new QMessageBox(message.failed ? QMessageBox::Warning : QMessageBox::Information, message.title,
                                    message.title, QMessageBox::NoButton, editWindow());
        box->setInformativeText(message.text);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton* open = nullptr;
        QPushButton* skip = nullptr;
        if (message.link.isValid())
            open = box->addButton(tr("Open Release Page"), QMessageBox::AcceptRole);
        if (!message.newer.version.isEmpty())
            skip = box->addButton(tr("Skip This Version"), QMessageBox::RejectRole);
        box->addButton(message.newer.version.isEmpty() ? tr("OK") : tr("Remind Me Later"), QMessageBox::RejectRole);
        // The version history is the release notes window.
        QPushButton* history =
            message.newer.version.isEmpty() ? nullptr : box->addButton(tr("Version History"), QMessageBox::HelpRole);
        const QUrl link = message.link;
        const MVReleaseFeed::Release newer = message.newer;
        connect(box, &QMessageBox::buttonClicked, this,
                [this, box, open, skip, history, link, newer](QAbstractButton* b) {
                    if (b == open && open)
                        m_services->openUrl(link);
                    else if (b == skip && skip && m_updater)
                        m_updater->skipVersion(newer);
                    else if (b == history && history)
                        showReleaseNotesWindow();
                    (void)box;
                });
        box->open();
    });
    m_updater->start(m_applicationLaunchedAgent);
    step(QStringLiteral("startedUpdater"));
}

void AppDelegate::checkForUpdates() {
    if (m_updater)
        m_updater->checkForUpdates();
}

void AppDelegate::showAboutPanel() {
    OLAboutWindowController::defaultWindowController().showWindow();
}

void AppDelegate::observeStartupNotifications() {
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString& key) {
        if (key == OLAnonymousStatisticsPreference &&
            UserDefaults::standard().boolForKey(OLAnonymousStatisticsPreference))
            enableStatisticsCollection();
    });
    NotificationCenter::defaultCenter().addObserver(
        SessionShouldEndNotification, nullptr, this, [](const Notification&) {
            QThreadPool::globalInstance()->start([] { MVSession::sharedSession().endSession(); },
                                                 QThread::HighPriority);
        });
    connect(this, &AppDelegate::lockStateChanged, this, [this](bool locked) {
        if (!locked && m_statistics)
            m_statistics->deliverQueuedMessages();
    });
}

void AppDelegate::loadCloudServerConfiguration() {
    const UserDefaults& defaults = UserDefaults::standard();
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
            m_cloudServerSettingsCustomized = true;
            configuration = *loaded;
        } else {
            qCWarning(lcApp).noquote()
                << QStringLiteral("Error occurred while attempting to load CloudServerConfiguration override file: %1")
                       .arg(error.toString());
        }
    }
    KeyloftSyncState::sharedState().setServerConfiguration(configuration);
    // With a server configured the session client talks to it (its tokens come from the keyring).
    KFCloudHTTPService::installForConfiguredServer();
    step(QStringLiteral("cloudServerConfiguration"));
}

void AppDelegate::registerNotificationActions() {
    // Notices that offer "Open Keyloft" carry this action; choosing it raises the main window.
    connect(&m_services->notifier(), &DesktopNotifier::actionInvoked, this,
            [this](const QString&, const QString& action) {
                if (action != showKeyloftActionIdentifier() && action != QLatin1String("default"))
                    return;
                showMainWindow();
                if (QWidget* window = editWindow()) {
                    window->show();
                    window->raise();
                    window->activateWindow();
                }
            });
}
