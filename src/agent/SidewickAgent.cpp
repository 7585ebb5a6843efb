/*
 * Claims the agent's name on the session bus, grabs one global hot key and turns each press into a
 * D-Bus signal or a launch of Keyloft. start has to succeed first: it checks the display and the
 * bus, takes the name, subscribes to announcements and then loads the stored combination. Stored
 * and announced combinations both pass through holdHotKey, which keeps m_hotKey and the grab in
 * step with the latest request. Presses arrive through the grabber's signal, wired in the
 * constructor before any grab exists.
 */
#include "agent/SidewickAgent.h"

#include "util/KeyloftPaths.h"
#include "platform/foundation/Logging.h"
#include "preferences/OLHotKeyCombination.h"
#include "util/OLPreferenceKeys.h"
#include "platform/desktop/SidewickProtocol.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/desktop/X11Display.h"
#include "platform/desktop/X11HotKeyGrabber.h"
#include "platform/desktop/X11KeySyms.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {}

SidewickAgent::SidewickAgent(QObject* parent)
    : QObject(parent), m_grabber(std::make_unique<X11HotKeyGrabber>()), m_keyloftProgram(defaultKeyloftProgram()) {
    connect(m_grabber.get(), &X11HotKeyGrabber::pressed, this, &SidewickAgent::hotKeyPressed);
}

// Defined here because the header only forward-declares the grabber, and unique_ptr needs the
// complete type to delete it.
SidewickAgent::~SidewickAgent() = default;

QString SidewickAgent::defaultKeyloftProgram() {
    return KeyloftPaths::siblingProgram(QStringLiteral("Keyloft"), QStringLiteral("app"));
}

bool SidewickAgent::isHoldingHotKey() const {
    return m_grabber->isGrabbed();
}

bool SidewickAgent::start(QString* error) {
    if (!m_grabber->isAvailable()) {
        *error = X11Display::unavailableReason();
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        *error = QStringLiteral("No session bus.");
        return false;
    }
    // DontQueueService makes a second agent fail at once instead of waiting for the name. The name
    // is taken before the key, so two agents do not compete for the same grab.
    const auto reply = bus.interface()->registerService(SidewickProtocol::agentServiceName(),
                                                        QDBusConnectionInterface::DontQueueService);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        *error = QStringLiteral("Sidewick is already running.");
        return false;
    }
    // The slot takes the whole message rather than its decoded arguments, because hotKeyChanged
    // needs the sender.
    bus.connect(SidewickProtocol::keyloftServiceName(), SidewickProtocol::keyloftPath(),
                SidewickProtocol::interfaceName(), SidewickProtocol::hotKeyChangedSignal(), this,
                SLOT(hotKeyChanged(QDBusMessage)));
    QVariantMap stored = UserDefaults::group().dictionaryForKey(OLSidewickAgentHotKeyPreferenceKey);
    // A stored map that is no valid hot key gives way to the Linux default, which is used but not
    // written back.
    if (!OLHotKeyCombination::fromPlist(stored).isValid())
        stored = OLHotKeyCombination::linuxDefault().plist();
    holdHotKey(stored);
    return true;
}

void SidewickAgent::holdHotKey(const QVariantMap& combination) {
    // Recorded before the grab is tried, so after a failure hotKey() still returns the request
    // while isHoldingHotKey() tells whether it is really held.
    m_hotKey = combination;
    if (combination.isEmpty()) {
        m_grabber->ungrab();
        qCInfo(lcDesktop) << "Sidewick holds no hot key";
        return;
    }
    const OLHotKeyCombination hotKey = OLHotKeyCombination::fromPlist(combination);
    const unsigned long keysym = X11KeySyms::keysymForQtKey(hotKey.keyCode);
    const unsigned int modifiers = X11KeySyms::modifierMask(OLHotKeyCombination::keyboardModifiers(hotKey.modifiers));
    QString error;
    // The checks run left to right: an invalid combination or a key without a keysym never reaches
    // grab. The error text is then still empty and the general wording is logged instead.
    if (!hotKey.isValid() || !keysym || !m_grabber->grab(keysym, modifiers, &error))
        qCWarning(lcDesktop).noquote() << "Sidewick cannot hold the hot key:"
                                       << (error.isEmpty() ? QStringLiteral("not a key of this system") : error);
}

void SidewickAgent::hotKeyChanged(const QDBusMessage& message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A message carries the sender's unique name, such as ":1.42", so the well-known name is
    // resolved to its current owner before comparing. With no owner nothing can match and the
    // message is dropped.
    const QString owner = bus.interface()->serviceOwner(SidewickProtocol::keyloftServiceName()).value();
    if (owner.isEmpty() || message.service() != owner) {
        qCWarning(lcDesktop).noquote() << "Ignored a hot key from" << message.service() << "which is not Keyloft";
        return;
    }
    QVariantMap combination;
    // No argument means the hot key was cleared: the empty map is stored and the grab released. An
    // argument that cannot be decoded changes nothing, and the old key stays held.
    if (!message.arguments().isEmpty()) {
        combination = SidewickProtocol::decodeHotKey(message.arguments().constFirst().toString());
        if (combination.isEmpty()) {
            qCWarning(lcDesktop) << "Ignored a hot key that could not be read";
            return;
        }
    }
    UserDefaults::group().setValue(OLSidewickAgentHotKeyPreferenceKey, combination);
    holdHotKey(combination);
}

void SidewickAgent::hotKeyPressed() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A failed query reads as false here, so an unreachable bus leads to a launch rather than a
    // lost press.
    if (bus.interface()->isServiceRegistered(SidewickProtocol::keyloftServiceName()).value()) {
        bus.send(QDBusMessage::createSignal(SidewickProtocol::agentPath(), SidewickProtocol::interfaceName(),
                                            SidewickProtocol::hotKeyPressedSignal()));
        return;
    }
    launchKeyloft();
}

void SidewickAgent::launchKeyloft() {
    const QString folder = KeyloftPaths::groupContainerDirectory();
    // The access rights are set only on a folder this call has just made; an existing one keeps
    // its own.
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Left before the program starts, so that the file is already there when it looks. If writing
    // fails, that is logged and the start is still tried.
    QFile sentinel(KeyloftPaths::hotKeyLaunchSentinelPath());
    if (sentinel.open(QIODevice::WriteOnly | QIODevice::Truncate))
        sentinel.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else
        qCWarning(lcDesktop).noquote() << "Sidewick could not leave the launch sentinel:" << sentinel.errorString();
    sentinel.close();
    if (m_keyloftProgram.isEmpty() || !QProcess::startDetached(m_keyloftProgram, {}))
        qCWarning(lcDesktop).noquote() << "Sidewick could not start Keyloft" << m_keyloftProgram;
}
