/*
 * Draws the sync state on a tool button and offers the next step or the halting error. refresh()
 * reads the service type and the cloud state from the shared KeyloftSyncState and puts them
 * through the static rules to get text, tool tip, icon and spin; nothing here subscribes to
 * changes, so the owner calls it again after one. A click asks menuItemFor() for a single action,
 * which opens the error alert or emits a signal. Halting errors enter through
 * reportHaltingError(), which stores them in the sync configuration, where the alert reads them
 * back.
 */
#include "mainwindow/SyncStatusButton.h"

#include "platform/corekeyloft/KFSyncStatus.h"
#include "platform/corekeyloft/KeyloftSyncState.h"
#include "platform/corekeyloft/ui/MVMacAlertController.h"
#include "platform/corekeyloft/MVSession.h"
#include "platform/datamodel/OrlithSchemaManager.h"
#include "util/ThemeIcons.h"
#include "platform/foundation/UserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QTransform>
#include <QUrl>
#include <QUrlQuery>

namespace {
const QString SupportAddressKey = QStringLiteral("OLSupportEmailAddressKey");
const QString DefaultSupportAddress = QStringLiteral("support@keyloft.example.org");

// Maps the internal image names to desktop theme icons. The two exact names have to be tested
// before the general "service." prefix, which would otherwise catch them: "service.wifi" gives
// network-wireless, while "service.dropbox" falls through to network-server. Cloud state names
// containing "error" get the error icon, and the rest, an empty name included, get view-refresh.
QString themeNameFor(const QString& imageName) {
    if (imageName == QLatin1String("service.folder"))
        return QStringLiteral("folder-remote");
    if (imageName == QLatin1String("service.wifi"))
        return QStringLiteral("network-wireless");
    if (imageName.startsWith(QLatin1String("service.")))
        return QStringLiteral("network-server");
    if (imageName.contains(QLatin1String("error")))
        return QStringLiteral("dialog-error");
    return QStringLiteral("view-refresh");
}

// Flattens an error into a map that can be stored in the user defaults and compared with the one
// stored before. No error gives an empty map, which reportHaltingError() takes as nothing to
// alert.
QVariantMap dictionaryForError(const Error& error) {
    if (!error)
        return {};
    return {{QStringLiteral("domain"), error.domain()},
            {QStringLiteral("code"), error.code()},
            {QStringLiteral("description"), error.localizedDescription()},
            {QStringLiteral("reason"), error.failureReason()}};
}
} // namespace

bool SyncStatusButton::isHidden(int serviceType) {
    return serviceType == -1 || serviceType == 5;
}

QString SyncStatusButton::toolTipFor(int serviceType, const QString& cloudMessage) {
    switch (serviceType) {
    case 0:
        return cloudMessage;
    case 1:
        return QStringLiteral("Desktop WiFi Sync");
    case 2:
        return QStringLiteral("Dropbox Sync");
    case 3:
        return QStringLiteral("Google Drive Sync");
    case 4:
        return QStringLiteral("Local Folder Sync");
    default:
        return {};
    }
}

QString SyncStatusButton::imageNameFor(int serviceType, const QString& cloudIconName) {
    switch (serviceType) {
    case 0:
        return cloudIconName;
    case 1:
        return QStringLiteral("service.wifi");
    case 2:
        return QStringLiteral("service.dropbox");
    case 3:
        return QStringLiteral("service.google");
    case 4:
        return QStringLiteral("service.folder");
    default:
        return {};
    }
}

// Only the cloud service can spin; for the other types cloudState is ignored.
bool SyncStatusButton::spinsFor(int serviceType, int cloudState) {
    return serviceType == 0 && (cloudState == 0 || cloudState == 7);
}

// The order of the tests is the priority: a halting error hides a missing key, and a missing key
// hides the sign-in. With no error, a key present and type 2, the result is empty, since the
// sign-in belongs to type 0 alone.
QString SyncStatusButton::menuItemFor(bool haltingError, bool hasSyncKey, int serviceType, bool cloudAuthorized) {
    if (haltingError)
        return tr("Show Sync Error");
    if (!hasSyncKey)
        return tr("Setup Sync Key");
    if (serviceType != 0)
        return {};
    return cloudAuthorized ? QString() : tr("Sign In to Keyloft Cloud");
}

SyncStatusButton::SyncStatusButton(QWidget* parent) : QToolButton(parent) {
    setObjectName(QStringLiteral("keyloftCloudStatusButton"));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Sync status"));
    // Has to exist before refresh() at the end of the constructor, which starts and stops it.
    m_spin = new QTimer(this);
    // 1400 / 28 gives a tick of 50 ms.
    m_spin->setInterval(1400 / 28);
    connect(m_spin, &QTimer::timeout, this, &SyncStatusButton::turn);
    connect(this, &QToolButton::clicked, this, &SyncStatusButton::clicked);
    refresh();
}

bool SyncStatusButton::isSpinning() const {
    return m_spin->isActive();
}

void SyncStatusButton::refresh() {
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    const int type = state.syncConfiguration().syncServiceType();
    // Only recorded here; the button does not hide itself, so the owner has to read isShown()
    // after a refresh.
    m_shown = !isHidden(type);
    setToolTip(toolTipFor(type, state.cloudServiceStateMessage()));
    // Reads back the tool tip set just above, so the two lines must stay in this order. Dropping
    // the last word turns "Local Folder Sync" into "Local Folder"; an empty tool tip leaves the
    // text empty.
    setText(type == 0 ? tr("Keyloft Cloud") : toolTip().section(u' ', 0, -2));
    const QString name = imageNameFor(type, state.cloudServiceStateIconName());
    // The icon is replaced only when its name changes, so a refresh during a turn does not throw
    // the picture back to its upright position.
    if (name != m_imageName) {
        m_imageName = name;
        m_angle = 0;
        setIcon(name.isEmpty() ? QIcon() : ThemeIcons::icon(themeNameFor(name)));
    }
    if (spinsFor(type, state.cloudServiceState())) {
        if (!m_spin->isActive())
            m_spin->start();
    } else if (type == 0) {
        m_spin->stop();
    }
}

void SyncStatusButton::turn() {
    // One turn in 1.4 s, drawn by rotating the icon's pixmap.
    m_angle = (m_angle - 360 / 28 + 360) % 360;
    const QIcon base = ThemeIcons::icon(themeNameFor(m_imageName));
    // Each step starts from the upright theme icon and not from the button's current one, so
    // smoothing losses do not add up. The angle counts down by 360 / 28 = 12 degrees, and the
    // added 360 keeps it from going negative: after 0 comes 348.
    QPixmap pixmap = base.pixmap(iconSize());
    if (pixmap.isNull())
        return;
    setIcon(QIcon(pixmap.transformed(QTransform().rotate(m_angle), Qt::SmoothTransformation)));
}

void SyncStatusButton::clicked() {
    KeyloftSyncState& state = KeyloftSyncState::sharedState();
    MVSyncConfiguration& configuration = state.syncConfiguration();
    // Worked out at click time from the live state, so the menu is right even if the button has
    // not been refreshed since.
    const QString item =
        menuItemFor(bool(configuration.haltingError()), configuration.hasSyncKey(), configuration.syncServiceType(),
                    MVSession::sharedSession().sessionClient().isAuthorized());
    if (item.isEmpty())
        return;
    auto* menu = new QMenu(this);
    // popup() below returns at once, so the menu cannot live on the stack; it deletes itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("syncStatusMenu"));
    QAction* action = menu->addAction(item);
    // The action runs after clicked() has returned, hence the copy of item. The choice is made by
    // comparing translated texts, so these strings must stay identical to those in menuItemFor();
    // a text changed in one place only would fall through to the sign-in signal.
    connect(action, &QAction::triggered, this, [this, item] {
        if (item == tr("Show Sync Error"))
            presentAlertForHaltingError(window());
        else if (item == tr("Setup Sync Key"))
            emit setupSyncKeyRequested();
        else
            emit signInRequested();
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void SyncStatusButton::reportHaltingError(const Error& error, QWidget* window) {
    // Set before the early return below, so a repeated error still halts sync although it raises
    // no alert, and before the alert, which takes its text from the configuration.
    KeyloftSyncState::sharedState().syncConfiguration().setHaltingError(error);
    const QVariantMap dictionary = dictionaryForError(error);
    UserDefaults& defaults = UserDefaults::standard();
    if (dictionary.isEmpty() || dictionary == defaults.dictionaryForKey(OLSessionHaltingErrorKey))
        return;
    // Stored before the alert opens, so the same error reported again while it is showing does not
    // open a second one.
    defaults.setValue(OLSessionHaltingErrorKey, dictionary);
    presentAlertForHaltingError(window);
}

void SyncStatusButton::presentAlertForHaltingError(QWidget* window) {
    const Error error = KeyloftSyncState::sharedState().syncConfiguration().haltingError();
    if (!error)
        return;
    MVMacAlertController alert(error.localizedDescription(),
                               QStringLiteral("%1\n\n%2")
                                   .arg(error.failureReason(), tr("Keyloft Cloud Auto Sync will remain paused until "
                                                                  "you choose to resume.")),
                               MVMacAlertController::Critical);
    alert.addAction(MVAlertAction::actionWithTitle(tr("Dismiss"), MVAlertAction::Default));
    // Resuming first clears the halting error, then puts the cloud status back to ready, drops the
    // session's last error and ends the session.
    alert.addAction(MVAlertAction::actionWithTitle(tr("Resume Auto Sync"), MVAlertAction::Default, [] {
        KeyloftSyncState& state = KeyloftSyncState::sharedState();
        state.syncConfiguration().clearHaltingErrorAndRemoveFromUserDefaults();
        state.setKeyloftCloudStatus(KFSyncStatus::statusReady());
        MVSession::sharedSession().setLastError(Error());
        MVSession::sharedSession().endSession();
    }));
    // The error is captured by value because the handler outlives this scope's guarantees once the
    // alert is handed over. The last arg() fills both error texts in one pass, so a "%5" inside
    // the description is not taken for a placeholder.
    alert.addAction(MVAlertAction::actionWithTitle(tr("Email Support"), MVAlertAction::Default, [error] {
        openSupportMail(tr("Auto Sync Error"),
                        tr("I received an auto sync error when running Keyloft. Please see the details below:\n"
                           "Keyloft for Linux version %1 (%2)\nschema: %3\n\n%4\n%5")
                            .arg(QApplication::applicationVersion(), QApplication::applicationVersion())
                            .arg(OrlithSchemaManager::CurrentSchemaVersion)
                            .arg(error.localizedDescription(), error.failureReason()));
    }));
    alert.presentAlert(window);
}

void SyncStatusButton::openSupportMail(const QString& subject, const QString& body) {
    UserDefaults& defaults = UserDefaults::standard();
    // A stored address that is not empty takes precedence over the built-in one.
    const QString stored = defaults.stringForKey(SupportAddressKey);
    QUrl mail(QStringLiteral("mailto:") + (stored.isEmpty() ? DefaultSupportAddress : stored));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    query.addQueryItem(QStringLiteral("body"), body);
    mail.setQuery(query);
    QDesktopServices::openUrl(mail);
}
