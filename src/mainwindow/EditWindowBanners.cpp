#include "mainwindow/EditWindowController.h"

#include "util/ApplicationDelegate.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "controls/OLTitleBarAccessoryView.h"
#include "controls/OLTitleBarAccessoryViewController.h"

#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString cloudSignInText() {
    return EditWindowController::tr("Sign in to Keyloft Cloud to resume automatic syncing.");
}
} // namespace

void EditWindowController::presentTitleBarAccessory(unsigned type, const QString& text, const QString& firstTitle,
                                                    std::function<void()> first, std::function<void()> dismiss) {
    window();
    auto makeButton = [this](const QString& title, std::function<void()> action) {
        auto* button = new QPushButton(title);
        button->setFocusPolicy(Qt::StrongFocus);
        connect(button, &QPushButton::clicked, this, std::move(action));
        return button;
    };
    QPushButton* firstButton = makeButton(firstTitle, std::move(first));
    QPushButton* dismissButton = makeButton(tr("Dismiss"), std::move(dismiss));
    m_titleBarAccessory =
        OLTitleBarAccessoryViewController::titleBarWithLabelText(text, type, {firstButton, dismissButton});
    OLTitleBarAccessoryView* view = m_titleBarAccessory->view();
    view->setObjectName(type == CloudSignInBannerType ? QStringLiteral("cloudSignInBanner")
                                                      : QStringLiteral("gettingStartedBanner"));
    firstButton->setObjectName(QStringLiteral("bannerFirstButton"));
    dismissButton->setObjectName(QStringLiteral("bannerDismissButton"));
    view->hide();
    m_bannerSlot->insertWidget(0, view);
    m_titleBarAccessory->setShownAnimated(true, BannerAnimationMs);
}

void EditWindowController::dismissTitleBarAccessory(unsigned type) {
    if (!m_titleBarAccessory || m_titleBarAccessory->type() != type)
        return;
    // The banner folds away, then goes with its view.
    OLTitleBarAccessoryViewController* leaving = m_titleBarAccessory.release();
    leaving->setShownAnimated(false, BannerAnimationMs);
    QTimer::singleShot(BannerAnimationMs + 50, leaving, [leaving] { delete leaving; });
}

void EditWindowController::presentKeyloftCloudAuthTitleBarAccessoryViewController() {
    if (m_titleBarAccessory)
        return;
    presentTitleBarAccessory(
        CloudSignInBannerType, cloudSignInText(), tr("Sign In"), [this] { emit cloudSignInRequested(); },
        [this] { dismissKeyloftCloudTitleBarAccessoryViewController(); });
    postPasswordRequiredNotification();
}

void EditWindowController::dismissKeyloftCloudTitleBarAccessoryViewController() {
    dismissTitleBarAccessory(CloudSignInBannerType);
}

void EditWindowController::presentGettingStartedLinkTitleBarAccessory() {
    if (m_titleBarAccessory)
        return;
    presentTitleBarAccessory(
        GettingStartedBannerType, tr("New to Keyloft? Getting started tutorials are available."), tr("Show Tutorials"),
        [this] { clickedOpenGettingStarted(); }, [this] { dismissGettingStartedBanner(); });
}

void EditWindowController::clickedOpenGettingStarted() {
    // The banner stays: the user may want the tutorials again.
    if (!MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLGettingStartedURLKey")))
        qCWarning(lcMainWindow) << "The getting started tutorials could not be opened";
}

void EditWindowController::dismissGettingStartedBanner() {
    dismissTitleBarAccessory(GettingStartedBannerType);
}

void EditWindowController::showSyncPreferences() {
    emit preferencesTabRequested(QStringLiteral("SyncTabIdentifier"));
}

void EditWindowController::setNotifier(DesktopNotifier* notifier) {
    if (m_notifier)
        disconnect(m_notifier, &DesktopNotifier::actionInvoked, this, nullptr);
    m_notifier = notifier;
    if (m_notifier)
        connect(m_notifier, &DesktopNotifier::actionInvoked, this,
                &EditWindowController::didReceiveNotificationResponse);
}

void EditWindowController::postPasswordRequiredNotification() {
    // The desktop has no permission to ask for: a notice goes out when a notification service is
    // there to show it; without one the banner alone tells the user.
    if (!m_notifier || !m_notifier->isAvailable())
        return;
    DesktopNotification notice;
    notice.identifier = PasswordRequiredNotificationIdentifier;
    notice.title = tr("Password Required");
    notice.body = cloudSignInText();
    notice.actionIdentifier = PasswordRequiredShowKeyloftActionIdentifier;
    notice.actionLabel = tr("Show Keyloft");
    // Posted a moment later, as the notice follows the banner.
    QTimer::singleShot(1000, this, [this, notice] {
        if (m_notifier)
            m_notifier->post(notice);
    });
}

void EditWindowController::didReceiveNotificationResponse(const QString& identifier, const QString& action) {
    if (identifier != PasswordRequiredNotificationIdentifier || action != PasswordRequiredShowKeyloftActionIdentifier)
        return;
    ApplicationDelegate* app = ApplicationDelegate::shared();
    if (app && app->isLocked())
        app->setShowCloudSignInAfterLogin(true);
    else
        emit cloudSignInRequested();
}
