/*
 * Connects the main program with the helper agent for the quick-access hot key. The session bus
 * carries both directions: registerHotKey() broadcasts a changed combination, and the agent's
 * key-press signal arrives in agentHotKeyPressed(), which passes it on once the sender is
 * confirmed. launchAtLogin() controls the autostart entry and starts the agent. m_observing makes
 * observeAgentNotifications() and ignoreAgentNotifications() a pair that may be called repeatedly,
 * and registerHotKey() calls the former itself.
 */
#include "quickaccess/OLHKRegistrationManager.h"

#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/ui/MVAlertAction.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "util/OLAppStateKeys.h"
#include "preferences/OLHotKeyCombination.h"
#include "util/OLPreferenceKeys.h"
#include "platform/desktop/SidewickProtocol.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/desktop/X11Display.h"
#include "platform/desktop/XdgAutostartEntry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {
// Installing and removing must use the same name, or switching the setting off would leave the
// entry behind.
const QString AutostartName = QStringLiteral("app.keyloft.Sidewick");

void showFailure(const QString& informative) {
    MVMacAlertController alert(QCoreApplication::translate("OLHKRegistrationManager", "An error occurred"), informative,
                               MVMacAlertController::Critical);
    alert.addAction(MVAlertAction::actionWithTitle(QCoreApplication::translate("OLHKRegistrationManager", "Dismiss"),
                                                   MVAlertAction::Default));
    alert.presentAlert();
}
} // namespace

OLHKRegistrationManager& OLHKRegistrationManager::defaultManager() {
    // Allocated once and never deleted here, so the destructor does not run for it at exit, when
    // Qt's bus connection may already be gone.
    static OLHKRegistrationManager* manager = new OLHKRegistrationManager;
    return *manager;
}

OLHKRegistrationManager::OLHKRegistrationManager(QObject* parent) : QObject(parent) {}

OLHKRegistrationManager::~OLHKRegistrationManager() {
    ignoreAgentNotifications();
}

QString OLHKRegistrationManager::helperAgentServiceName() {
    return SidewickProtocol::agentServiceName();
}

QString OLHKRegistrationManager::notificationPath() {
    return SidewickProtocol::agentPath();
}

QString OLHKRegistrationManager::notificationInterface() {
    return SidewickProtocol::interfaceName();
}

QString OLHKRegistrationManager::hotKeyPressedNotification() {
    return SidewickProtocol::hotKeyPressedSignal();
}

QString OLHKRegistrationManager::hotKeyChangedNotification() {
    return SidewickProtocol::hotKeyChangedSignal();
}

bool OLHKRegistrationManager::isHelperAgentRunning() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(helperAgentServiceName()).value();
}

QString OLHKRegistrationManager::helperAgentExecutable() {
    return KeyloftPaths::siblingProgram(QStringLiteral("Sidewick"), QStringLiteral("agent"));
}

QString OLHKRegistrationManager::helperAgentProgram() const {
    return m_agentProgram.isEmpty() ? helperAgentExecutable() : m_agentProgram;
}

void OLHKRegistrationManager::observeAgentNotifications() {
    if (m_observing)
        return;
    // Set before the bus is tried: the conversion and warnings below run once, and without a bus
    // later calls do not try again until ignoreAgentNotifications() resets the flag.
    m_observing = true;
    if (OLHotKeyCombination::convertStoredValueOnce(UserDefaults::standard()))
        qCInfo(lcQuickAccess) << "The stored hot key was converted to this system's keys";
    if (const QString reason = X11Display::unavailableReason(); !reason.isEmpty())
        qCWarning(lcQuickAccess).noquote() << reason;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcQuickAccess) << "No session bus: the helper agent's hot key cannot be observed";
        return;
    }
    // A newly started instance takes the name over from an older one and lets the next do the
    // same.
    if (bus.interface())
        bus.interface()->registerService(SidewickProtocol::keyloftServiceName(),
                                         QDBusConnectionInterface::ReplaceExistingService,
                                         QDBusConnectionInterface::AllowReplacement);
    // The bus delivers only signals from the current owner of the agent's name; the slot
    // checks it again, as an agent may restart under a new unique name.
    bus.connect(helperAgentServiceName(), notificationPath(), notificationInterface(), hotKeyPressedNotification(),
                this, SLOT(agentHotKeyPressed(QDBusMessage)));
}

void OLHKRegistrationManager::ignoreAgentNotifications() {
    if (!m_observing)
        return;
    m_observing = false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The arguments have to match those of the connect call, or Qt finds nothing to disconnect.
    bus.disconnect(helperAgentServiceName(), notificationPath(), notificationInterface(), hotKeyPressedNotification(),
                   this, SLOT(agentHotKeyPressed(QDBusMessage)));
}

void OLHKRegistrationManager::agentHotKeyPressed(const QDBusMessage& message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // message.service() is the sender's unique name, such as :1.42, not the well-known one, so it
    // is compared with the unique name that owns the agent's name now. With no owner the signal is
    // dropped.
    const QString owner = bus.interface() ? bus.interface()->serviceOwner(helperAgentServiceName()).value() : QString();
    if (owner.isEmpty() || message.service() != owner) {
        qCWarning(lcQuickAccess).noquote()
            << "Ignored a hot-key signal from" << message.service() << "which is not the helper agent";
        return;
    }
    emit hotKeyPressed();
    if (m_hotKeyPressed)
        m_hotKeyPressed();
}

void OLHKRegistrationManager::registerHotKey(const QVariantMap& combination) {
    observeAgentNotifications();
    QDBusMessage signal = QDBusMessage::createSignal(SidewickProtocol::keyloftPath(), notificationInterface(),
                                                     hotKeyChangedNotification());
    // An empty combination skips the encoding: the signal goes out without an argument, and an
    // empty map is stored.
    if (!combination.isEmpty()) {
        const QString message = SidewickProtocol::encodeHotKey(combination);
        // Returning here leaves the stored combination as it was and sends nothing, so the setting
        // and the agent do not drift apart.
        if (message.isEmpty()) {
            qCWarning(lcQuickAccess) << "Error archiving keyCombo while registering new hot key";
            return;
        }
        signal << message;
    }
    UserDefaults::group().setValue(OLSidewickAgentHotKeyPreferenceKey, combination);
    QDBusConnection::sessionBus().send(signal);
}

bool OLHKRegistrationManager::startHelperAgent() {
    if (isHelperAgentRunning())
        return true;
    const QString program = helperAgentProgram();
    // True means the process was launched, not that it has already taken its name on the bus.
    return !program.isEmpty() && QProcess::startDetached(program, {});
}

void OLHKRegistrationManager::launchAtLogin(bool enabled) {
    UserDefaults& defaults = UserDefaults::standard();
    const XdgAutostartEntry entry(AutostartName);
    QString error;
    if (!enabled) {
        // The preference goes off even when the removal below fails; an agent already running is
        // not stopped.
        defaults.setBool(OLPreferenceLaunchAtLoginKey, false);
        if (!entry.remove(&error)) {
            qCWarning(lcQuickAccess).noquote() << "Unable to remove the autostart entry:" << error;
            showFailure(tr("Unable to remove ORLITHHelperAgent (Sidewick) from your login items"));
        }
        return;
    }
    const QString program = helperAgentProgram();
    // An empty program name ends the test before install() runs, so error is still empty then and
    // the log gives its own reason.
    if (program.isEmpty() ||
        !entry.install(program, QStringLiteral("Sidewick"), tr("Keyloft's quick-access hot key"), &error)) {
        qCWarning(lcQuickAccess).noquote() << "Unable to add the autostart entry:"
                                           << (program.isEmpty() ? QStringLiteral("no Sidewick program") : error);
        showFailure(tr("Unable to add ORLITHHelperAgent (Sidewick) to your login items"));
        return;
    }
    // Recorded only once the entry is in place, so a failed installation leaves the preference and
    // the version number unchanged.
    defaults.setBool(OLPreferenceLaunchAtLoginKey, true);
    defaults.setInteger(OLAgentVersionNumberKey, CurrentAgentVersion);
    if (!startHelperAgent())
        qCWarning(lcQuickAccess) << "The helper agent could not be started now; it starts at the next login";
    QPointer<OLHKRegistrationManager> self(this);
    // A bus signal is not kept for a program that connects later, so the combination is announced
    // after a delay that gives a newly started agent time to listen.
    QTimer::singleShot(m_announceDelayMs, this, [self] {
        if (self)
            self->registerHotKey(UserDefaults::standard().dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey));
    });
}

void OLHKRegistrationManager::promptToUpdateSidewickAgentScript() {
    MVMacAlertController alert(tr("Sidewick Update"),
                               tr("Keyloft needs to update a script used by Sidewick and may prompt you for "
                                  "permission. Click Update Now to proceed."),
                               MVMacAlertController::Critical);
    QPointer<OLHKRegistrationManager> self(this);
    // Agreeing also turns launch at login on, since launchAtLogin(true) writes that preference;
    // the version is recorded only if the entry was installed.
    alert.addAction(MVAlertAction::actionWithTitle(tr("Update Now"), MVAlertAction::Default, [self] {
        if (self)
            self->launchAtLogin(true);
    }));
    alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Cancel, [] {
        // Dismissing records the current version as well, but leaves the autostart entry and the
        // launch preference alone.
        UserDefaults::standard().setInteger(OLAgentVersionNumberKey, CurrentAgentVersion);
    }));
    alert.presentAlert();
}
