/*
 * Keeps the pane's controls, the stored sync type and the shared sync configuration in step. A
 * choice in the pop-up goes through syncPreferenceChanged to the defaults and the configuration,
 * then back to the controls. The refresh has two halves that run in a fixed order:
 * updateSelectedSyncTypeAndBindings shows or hides controls by type, then updateSyncServiceStatus
 * adjusts them by the account state that the hooks report. Work that ends later, such as a chosen
 * folder or a data deletion, returns through guarded pointers, because the pane may be gone by
 * then.
 */
#include "preferences/OLSyncPreferenceViewController.h"

#include "platform/corekeyloft/CoreKeyloftConstants.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/corekeyloft/URLOpener.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/foundation/Logging.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "sync/MVSyncController.h"
#include "platform/foundation/NotificationCenter.h"
#include "sync/OLSyncRules.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_OLSyncPreferenceViewController.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

// Q_INIT_RESOURCE declares a global function, so it has to be expanded outside any namespace;
// hence this file-level function instead of a call in the anonymous namespace. It must run before
// the plist is read from the resource path.
static void initSyncPaneResources() {
    Q_INIT_RESOURCE(preferences);
}

namespace {
// The entry of each plist option that holds the stored sync type, as opposed to its visible title.
const QString PrefsValueKey = QStringLiteral("prefsValue");
}

QString OLSyncPreferenceViewController::syncTypesResource() {
    return QStringLiteral(":/preferences/OLSyncTypes.plist");
}

// Without `defaults` the pane works on the standard store. The store is held by reference, so one
// that is passed in must outlive the pane.
OLSyncPreferenceViewController::OLSyncPreferenceViewController(QWidget* parent, UserDefaults* defaults)
    : OLPreferenceViewController(parent), m_defaults(defaults ? *defaults : UserDefaults::standard()),
      m_ui(std::make_unique<Ui::OLSyncPreferenceViewController>()) {
    initSyncPaneResources();
    m_ui->setupUi(this);
    connect(m_ui->syncServiceButton, &QComboBox::activated, this,
            &OLSyncPreferenceViewController::syncPreferenceChanged);
    connect(m_ui->changeLocalFolderButton, &QPushButton::clicked, this,
            &OLSyncPreferenceViewController::changeLocalFolderPath);
    // The returned slot refers to the member of m_hooks itself and looks at it on each click. The
    // buttons can therefore be connected here, while the hooks are still empty, and follow
    // whatever setHooks stores later. Passing a temporary function instead would leave the slot
    // with a dangling reference.
    const auto hook = [](const std::function<void()>& f) {
        return [&f] {
            if (f)
                f();
        };
    };
    connect(m_ui->setupSyncKeyButton, &QPushButton::clicked, this, hook(m_hooks.setupSyncKey));
    connect(m_ui->signInMorvaneSyncButton, &QPushButton::clicked, this, hook(m_hooks.signIn));
    connect(m_ui->unlinkKeyloftCloudButton, &QPushButton::clicked, this, hook(m_hooks.unlinkCloudService));
    connect(m_ui->unlinkDriveButton, &QPushButton::clicked, this, hook(m_hooks.unlinkCloudService));
    connect(m_ui->privacyPolicyButton, &QPushButton::clicked, this, hook(m_hooks.openPrivacyPolicy));
    connect(m_ui->deleteDataButton, &QPushButton::clicked, this, &OLSyncPreferenceViewController::deleteMyData);
    connect(m_ui->deleteAccountButton, &QPushButton::clicked, this, &OLSyncPreferenceViewController::deleteMyAccount);
    // Stays hidden until confirmedDeleteMyData sends a request.
    m_ui->deleteDataProgressIndicator->setVisible(false);
    // Accounts of the cloud are managed through its client, which this build does not carry.
    m_ui->manageAccountButton->setEnabled(false);
    // The hooks are still unset at this point, so the account state shown first is that of no
    // account; viewWillAppear reads it again.
    setupSyncOptions();
    NotificationCenter::defaultCenter().addObserver(MVSyncControllerSyncStatusNotification, nullptr, this,
                                                    [this](const Notification&) {
                                                        // The text is taken from the controller and not from
                                                        // the notification, and nothing changes while there
                                                        // is no shared controller.
                                                        if (MVSyncController* c = MVSyncController::sharedController())
                                                            setCurrentSyncStatus(c->statusText());
                                                    });
    setupLocalFolderPath();
}

// Defined here because the Ui class is only forward-declared in the header, and unique_ptr needs
// the complete type to delete it.
OLSyncPreferenceViewController::~OLSyncPreferenceViewController() = default;

QComboBox* OLSyncPreferenceViewController::syncServiceButton() const {
    return m_ui->syncServiceButton;
}

QLineEdit* OLSyncPreferenceViewController::localFolderPathField() const {
    return m_ui->localFolderPathField;
}

QPushButton* OLSyncPreferenceViewController::changeLocalFolderButton() const {
    return m_ui->changeLocalFolderButton;
}

QPushButton* OLSyncPreferenceViewController::deleteDataButton() const {
    return m_ui->deleteDataButton;
}

QPushButton* OLSyncPreferenceViewController::deleteAccountButton() const {
    return m_ui->deleteAccountButton;
}

QWidget* OLSyncPreferenceViewController::deleteDataStackView() const {
    return m_ui->deleteDataStackView;
}

// Reads the stored preference, while isServiceKeyloftCloud and isServiceNone go by the type the
// pane last selected.
bool OLSyncPreferenceViewController::isSyncLocal() const {
    return m_defaults.stringForKey(OLSyncTypePreferenceKey) == QLatin1String("OLSyncTypeLocalFolder");
}

// True only when another service is selected and no cloud account name is known; an unset hook
// counts as no name.
bool OLSyncPreferenceViewController::shouldShowPitchView() const {
    const QString name = m_hooks.keyloftCloudAccountName ? m_hooks.keyloftCloudAccountName() : QString();
    return !isServiceKeyloftCloud() && name.isEmpty();
}

// Fills the pop-up from the plist and then shows the stored type. A read error is logged and the
// setup goes on with whatever list came back.
void OLSyncPreferenceViewController::setupSyncOptions() {
    Error error;
    m_syncTypeOptions = PropertyList::readFile(syncTypesResource(), &error).toList();
    if (error)
        qCWarning(lcPreferences).noquote() << "Unable to read the sync services:" << error.toString();
    // Makes syncPreferenceChanged ignore a call that arrives while the items are being rebuilt, so
    // that filling the list cannot store a service.
    m_updating = true;
    m_ui->syncServiceButton->clear();
    for (const QVariant& option : m_syncTypeOptions) {
        const QVariantMap map = option.toMap();
        // Items are added in the order of m_syncTypeOptions, so a pop-up row is also an index into
        // that list; syncPreferenceChanged depends on this. The title is looked up at run time as
        // a translation key and is shown unchanged if it has no translation.
        m_ui->syncServiceButton->addItem(tr(qPrintable(map.value(QStringLiteral("title")).toString())),
                                         map.value(PrefsValueKey));
    }
    m_updating = false;
    const QString current = m_defaults.stringForKey(OLSyncTypePreferenceKey);
    updateSelectedSyncTypeAndBindings(current);
    // A boolean copy of the stored type. syncPreferenceChanged writes it too, and both places must
    // use the same test.
    m_defaults.setBool(OLKeyloftCloudIsCurrentSyncTypeKey, current == QLatin1String("OLSyncTypeMorvane"));
    updateSyncServiceStatus(current);
}

// Reads everything again, since the preference, the hooks or the linked account may have changed
// while the pane was out of sight. The status call uses m_selectedSyncType, which the line before
// it has just refreshed.
void OLSyncPreferenceViewController::viewWillAppear() {
    updateSelectedSyncTypeAndBindings(m_defaults.stringForKey(OLSyncTypePreferenceKey));
    updateSyncServiceStatus(m_selectedSyncType);
    setupLocalFolderPath();
    MVStatisticsMessenger::sharedMessenger().postAction(13, 3);
}

// Selects the first option whose value equals `type`. With the values A, B and C, type B gives
// index 1; an unknown or empty type that matches no option gives -1, which clears the pop-up's
// selection. Nothing is stored here.
void OLSyncPreferenceViewController::updateSelectedSyncTypeAndBindings(const QString& type) {
    m_selectedSyncType = type;
    m_selectedIndex = -1;
    for (int i = 0; i < m_syncTypeOptions.size(); ++i)
        if (m_syncTypeOptions.at(i).toMap().value(PrefsValueKey).toString() == type) {
            m_selectedIndex = i;
            break;
        }
    m_updating = true;
    m_ui->syncServiceButton->setCurrentIndex(m_selectedIndex);
    m_updating = false;
    // What the pane shows follows the chosen service.
    const bool local = type == QLatin1String("OLSyncTypeLocalFolder");
    m_ui->localFolderPathLabel->setVisible(local);
    m_ui->localFolderPathField->setVisible(local);
    m_ui->changeLocalFolderButton->setVisible(local);
    const bool cloud = isServiceKeyloftCloud();
    // A first setting by type only. For the file services updateSyncServiceStatus then narrows it
    // to linked accounts, so it has to run after this method.
    m_ui->accountLabel->setVisible(cloud || type == QLatin1String("OLSyncTypeDrive"));
    m_ui->keyloftCloudAuthLabel->setVisible(cloud);
    m_ui->deleteDataStackView->setVisible(cloud);
    m_ui->unlinkDriveButton->setVisible(false); // shown once the file service is linked
    // Only the hiding is done here. When the cloud is selected, updateSyncServiceStatus decides
    // between the sign-in button and the two account buttons.
    if (!cloud) {
        m_ui->signInMorvaneSyncButton->setVisible(false);
        m_ui->unlinkKeyloftCloudButton->setVisible(false);
        m_ui->manageAccountButton->setVisible(false);
    }
}

void OLSyncPreferenceViewController::syncPreferenceChanged(int index) {
    // The range check also covers -1, the index of an empty selection.
    if (m_updating || index < 0 || index >= m_syncTypeOptions.size())
        return;
    m_selectedIndex = index;
    const QString chosen = m_syncTypeOptions.at(index).toMap().value(PrefsValueKey).toString();
    // Picking the current service again ends here, so the hook is not called and the configuration
    // is not written a second time.
    if (chosen == m_defaults.stringForKey(OLSyncTypePreferenceKey))
        return;
    // The preference is stored first, then the shared configuration, which takes both the type
    // string and the service number derived from it. The two must change together, or sync would
    // run with a mismatched pair.
    m_defaults.setString(OLSyncTypePreferenceKey, chosen);
    MVSyncConfiguration& configuration = KeyloftSyncState::sharedState().syncConfiguration();
    configuration.setSyncTypeMacPreferenceKey(chosen);
    configuration.setSyncServiceType(OLSyncRules::serviceTypeForSyncType(chosen));
    updateSelectedSyncTypeAndBindings(chosen);
    updateSyncServiceStatus(chosen);
    // Called once the preference, the configuration and the pane agree, so the receiver can
    // already work with the new service.
    if (m_hooks.syncTypeChosen)
        m_hooks.syncTypeChosen(chosen);
    m_defaults.setBool(OLKeyloftCloudIsCurrentSyncTypeKey, chosen == QLatin1String("OLSyncTypeMorvane"));
}

// The one place that writes the status, which keeps currentSyncStatus() equal to the text on
// screen.
void OLSyncPreferenceViewController::setCurrentSyncStatus(const QString& status) {
    m_currentSyncStatus = status;
    m_ui->syncStatusTextField->setText(status);
}

// Works by service number: 2 and 3 are the file services, 1 shows the controller's own status
// text, and 0 shows the cloud's sign-in state.
void OLSyncPreferenceViewController::updateSyncServiceStatus(const QString& type) {
    m_ui->unlinkDriveButton->setText(tr("Unlink"));
    const int service = OLSyncRules::serviceTypeForSyncType(type);
    if (service == 2 || service == 3) {
        const bool drive = service == 3;
        // A missing hook counts as not linked. This answer replaces the value that
        // cloudAccountLinked or cloudAccountUnlinked set before queuing the refresh.
        m_cloudServiceLinked = m_hooks.fileServiceLinked && m_hooks.fileServiceLinked(service);
        const QString name = m_hooks.fileServiceAccountName ? m_hooks.fileServiceAccountName(service) : QString();
        // Not linked gives an empty status. Linked without a name gives just the service, and with
        // a name both: service 3 and the name "work" give "Google Drive account: work".
        if (!m_cloudServiceLinked)
            setCurrentSyncStatus(QString());
        else if (name.isEmpty())
            setCurrentSyncStatus(drive ? tr("Google Drive") : tr("Dropbox"));
        else
            setCurrentSyncStatus(drive ? tr("Google Drive account: %1").arg(name)
                                       : tr("Dropbox account: %1").arg(name));
        m_ui->accountLabel->setVisible(m_cloudServiceLinked);
        m_ui->unlinkDriveButton->setVisible(m_cloudServiceLinked);
    } else if (service == 1) {
        if (MVSyncController* controller = MVSyncController::sharedController())
            setCurrentSyncStatus(controller->statusText());
    } else if (service == 0) {
        setCurrentSyncStatus(QString());
        const bool authorized = m_hooks.cloudAuthorized && m_hooks.cloudAuthorized();
        const QString name = m_hooks.keyloftCloudAccountName ? m_hooks.keyloftCloudAccountName() : QString();
        // Sign-in and the two account buttons exclude each other, so exactly one of the two sets
        // is offered.
        m_ui->signInMorvaneSyncButton->setVisible(!authorized);
        m_ui->unlinkKeyloftCloudButton->setVisible(authorized);
        m_ui->manageAccountButton->setVisible(authorized);
        m_ui->keyloftCloudAuthLabel->setText(authorized ? (name.isEmpty() ? tr("Keyloft Cloud") : name)
                                                        : tr("No account"));
    }
}

// Leaves the field as it is when no bookmark is stored or the bookmark does not resolve to a path.
void OLSyncPreferenceViewController::setupLocalFolderPath() {
    const QByteArray data = m_defaults.dataForKey(OLSyncLocalFolderBookmarkDataKey);
    if (data.isEmpty())
        return;
    const QString path = OLSyncFolderBookmark::resolve(data, nullptr);
    if (!path.isEmpty())
        m_ui->localFolderPathField->setText(path);
}

void OLSyncPreferenceViewController::changeLocalFolderPath() {
    OLSyncFolderBookmark::chooseFolder(nullptr, tr("Choose a folder for sync"),
                                       tr("Choose a folder to grant Keyloft permission to access it for sync."),
                                       [self = QPointer(this)](const QString& path) {
                                           // The pane may be closed while the chooser is up, so it
                                           // is reached through a QPointer. An empty path changes
                                           // nothing.
                                           if (self && !path.isEmpty())
                                               self->updateLocalFolderTo(path);
                                       });
}

void OLSyncPreferenceViewController::updateLocalFolderTo(const QString& path) {
    if (path.isEmpty())
        return;
    m_ui->localFolderPathField->setText(path);
    // Only a usable bookmark replaces the stored one. If none could be made, the earlier folder
    // stays stored and setupLocalFolderPath goes back to it when the pane next appears.
    const QByteArray data = OLSyncFolderBookmark::bookmarkDataForPath(path);
    if (!data.isEmpty())
        m_defaults.setValue(OLSyncLocalFolderBookmarkDataKey, data);
}

void OLSyncPreferenceViewController::cloudAccountLinked() {
    m_cloudServiceLinked = true;
    const QString type = m_defaults.stringForKey(OLSyncTypePreferenceKey);
    // With the pane as context object, the queued call runs on the pane's thread and is dropped if
    // the pane is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, type] { updateSyncServiceStatus(type); }, Qt::QueuedConnection);
}

void OLSyncPreferenceViewController::cloudAccountUnlinked() {
    m_cloudServiceLinked = false;
    const QString type = m_defaults.stringForKey(OLSyncTypePreferenceKey);
    QMetaObject::invokeMethod(
        this, [this, type] { updateSyncServiceStatus(type); }, Qt::QueuedConnection);
}

void OLSyncPreferenceViewController::requestAuthorizationWithUsername(const QString& user) {
    (void)user;
    // The cloud needs a sign-in, while for the other services starting a sync is the request. The
    // cloud case returns even when no signIn hook is set, so it never starts a sync instead.
    if (isServiceKeyloftCloud()) {
        if (m_hooks.signIn)
            m_hooks.signIn();
        return;
    }
    if (m_hooks.startSync)
        m_hooks.startSync();
}

void OLSyncPreferenceViewController::deleteMyData() {
    MVMacAlertController confirm(
        tr("Confirm Delete My Data"),
        tr("This will disable automatic sync and delete all of your data stored on the Keyloft Cloud service."),
        MVMacAlertController::Critical);
    confirm.addAction(
        MVAlertAction::actionWithTitle(tr("Confirm"), MVAlertAction::Destructive, [self = QPointer(this)] {
            // Nothing is deleted before this action runs; Cancel has no handler, and the pane may
            // have gone while the question was up.
            if (self)
                self->confirmedDeleteMyData();
        }));
    confirm.addAction(MVAlertAction::actionWithTitle(tr("Cancel"), MVAlertAction::Cancel));
    confirm.presentAlert(window());
}

void OLSyncPreferenceViewController::confirmedDeleteMyData() {
    // Disabled for the whole request so that a second deletion cannot be started; the OK action of
    // the closing alert enables it again.
    m_ui->deleteDataButton->setEnabled(false);
    m_ui->deleteDataProgressIndicator->setVisible(true);
    qCInfo(lcPreferences) << "Disabling automatic sync.";
    // Turned off before the request goes out, so that automatic pushes do not upload data that is
    // being deleted. It stays off whatever the answer is.
    m_defaults.setBool(MVBackgroundSyncShouldPushKey, false);
    qCInfo(lcPreferences) << "Initiating data delete request...";
    // The reply is posted to the application object, which outlives the pane, and the QPointer is
    // tested only once the call runs there. Using the pane as the context would mean touching it
    // from the network thread.
    MVSession::sharedSession().sessionClient().requestDeleteUserData(
        [self = QPointer(this)](const MVSessionClientResult& result) {
            const Error error = result.success ? Error() : result.error;
            // The answer arrives on the network thread; the pane is only touched on its own.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, error] {
                    if (self)
                        self->deleteMyDataFinished(error);
                },
                Qt::QueuedConnection);
        });
}

// An Error that tests false means success and picks the informational text; otherwise the error
// supplies both title and message.
void OLSyncPreferenceViewController::deleteMyDataFinished(const Error& error) {
    m_ui->deleteDataProgressIndicator->setVisible(false);
    const auto enable = [self = QPointer(this)] {
        if (self)
            self->m_ui->deleteDataButton->setEnabled(true);
    };
    MVMacAlertController done =
        error ? MVMacAlertController(error.localizedDescription(), error.failureReason(), MVMacAlertController::Warning)
              : MVMacAlertController(tr("Data Delete Successful"),
                                     tr("Your data stored on Keyloft Cloud has been deleted."),
                                     MVMacAlertController::Informational);
    done.addAction(MVAlertAction::actionWithTitle(tr("OK"), MVAlertAction::Default, enable));
    done.presentAlert(window());
}

void OLSyncPreferenceViewController::deleteMyAccount() {
    // Only the path of the configured server address is replaced. Without a host there is no page
    // to open, and the click does nothing.
    QUrl url = KeyloftSyncState::sharedState().serverConfiguration().URLComponentsWithServerType(0);
    url.setPath(QStringLiteral("/user/account/delete"));
    if (url.isValid() && !url.host().isEmpty())
        (m_opener ? *m_opener : URLOpener::desktop()).openURL(url);
}
