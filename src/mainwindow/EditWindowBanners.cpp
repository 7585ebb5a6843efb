/*
 * Puts a two-button banner into the window's banner slot, for the cloud sign-in or for the
 * tutorials, and posts a desktop notice along with the sign-in one. Both kinds share a single
 * owning pointer, so a banner that is up keeps the other from being presented. The button of the
 * sign-in banner and the action of the notice end in the same cloudSignInRequested signal, except
 * that a reply arriving while the application is locked is kept until after login.
 */
#include "mainwindow/EditWindowBanners.h"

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

EditWindowBanners::EditWindowBanners(EditWindowController& window) : m_window(window) {}

EditWindowBanners::~EditWindowBanners() = default;

void EditWindowBanners::presentTitleBarAccessory(unsigned type, const QString& text, const QString& firstTitle,
                                                 std::function<void()> first, std::function<void()> dismiss) {
    m_window.window();
    auto makeButton = [this](const QString& title, std::function<void()> action) {
        auto* button = new QPushButton(title);
        button->setFocusPolicy(Qt::StrongFocus);
        // The window controller is the context of the connection, so a click no longer runs the
        // action, which may use this object, once the controller is destroyed.
        QObject::connect(button, &QPushButton::clicked, &m_window, std::move(action));
        return button;
    };
    QPushButton* firstButton = makeButton(firstTitle, std::move(first));
    QPushButton* dismissButton = makeButton(tr("Dismiss"), std::move(dismiss));
    m_titleBarAccessory =
        OLTitleBarAccessoryViewController::titleBarWithLabelText(text, type, {firstButton, dismissButton});
    OLTitleBarAccessoryView* view = m_titleBarAccessory->view();
    view->setObjectName(type == EditWindowController::CloudSignInBannerType ? QStringLiteral("cloudSignInBanner")
                                                                            : QStringLiteral("gettingStartedBanner"));
    firstButton->setObjectName(QStringLiteral("bannerFirstButton"));
    dismissButton->setObjectName(QStringLiteral("bannerDismissButton"));
    // Hidden before it enters the layout, so that it does not flash up at full size before the
    // animation opens it.
    view->hide();
    m_window.m_screens->bannerSlot()->insertWidget(0, view);
    m_titleBarAccessory->setShownAnimated(true, EditWindowController::BannerAnimationMs);
}

void EditWindowBanners::dismissTitleBarAccessory(unsigned type) {
    // The type must match: dismissing the sign-in banner while the tutorials banner is up changes
    // nothing.
    if (!m_titleBarAccessory || m_titleBarAccessory->type() != type)
        return;
    // The banner folds away, then goes with its view.
    OLTitleBarAccessoryViewController* leaving = m_titleBarAccessory.release();
    // The member is already empty here, so a new banner can be presented while this one still
    // folds away.
    leaving->setShownAnimated(false, EditWindowController::BannerAnimationMs);
    // The extra 50 ms let the animation end before the delete. With the controller itself as
    // context, the timer does nothing if it is deleted earlier.
    QTimer::singleShot(EditWindowController::BannerAnimationMs + 50, leaving, [leaving] { delete leaving; });
}

void EditWindowBanners::presentKeyloftCloudAuthTitleBarAccessoryViewController() {
    // A banner that is up stays, whichever kind it is, and in that case no notice is posted
    // either.
    if (m_titleBarAccessory)
        return;
    presentTitleBarAccessory(
        EditWindowController::CloudSignInBannerType, cloudSignInText(), tr("Sign In"),
        [this] { emit m_window.cloudSignInRequested(); },
        [this] { dismissKeyloftCloudTitleBarAccessoryViewController(); });
    postPasswordRequiredNotification();
}

void EditWindowBanners::dismissKeyloftCloudTitleBarAccessoryViewController() {
    dismissTitleBarAccessory(EditWindowController::CloudSignInBannerType);
}

void EditWindowBanners::presentGettingStartedLinkTitleBarAccessory() {
    if (m_titleBarAccessory)
        return;
    presentTitleBarAccessory(
        EditWindowController::GettingStartedBannerType, tr("New to Keyloft? Getting started tutorials are available."),
        tr("Show Tutorials"), [this] { clickedOpenGettingStarted(); }, [this] { dismissGettingStartedBanner(); });
}

void EditWindowBanners::clickedOpenGettingStarted() {
    // The banner stays: the user may want the tutorials again.
    if (!MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLGettingStartedURLKey")))
        qCWarning(lcMainWindow) << "The getting started tutorials could not be opened";
}

void EditWindowBanners::dismissGettingStartedBanner() {
    dismissTitleBarAccessory(EditWindowController::GettingStartedBannerType);
}

void EditWindowBanners::setNotifier(DesktopNotifier* notifier) {
    // Dropping the old connection first keeps one reply per click even when the same notifier is
    // set twice. The previous notifier must still be alive here; null as the new one just detaches
    // it.
    if (m_notifier)
        QObject::disconnect(m_notifier, &DesktopNotifier::actionInvoked, &m_window, nullptr);
    m_notifier = notifier;
    if (m_notifier)
        QObject::connect(m_notifier, &DesktopNotifier::actionInvoked, &m_window,
                         &EditWindowController::didReceiveNotificationResponse);
}

void EditWindowBanners::postPasswordRequiredNotification() {
    // The desktop has no permission to ask for: a notice goes out when a notification service is
    // there to show it; without one the banner alone tells the user.
    if (!m_notifier || !m_notifier->isAvailable())
        return;
    DesktopNotification notice;
    notice.identifier = EditWindowController::PasswordRequiredNotificationIdentifier;
    notice.title = tr("Password Required");
    notice.body = cloudSignInText();
    notice.actionIdentifier = EditWindowController::PasswordRequiredShowKeyloftActionIdentifier;
    notice.actionLabel = tr("Show Keyloft");
    // Posted a moment later, as the notice follows the banner.
    QTimer::singleShot(1000, &m_window, [this, notice] {
        // Looked up again, because the notifier may have been cleared or exchanged during the
        // second of waiting.
        if (m_notifier)
            m_notifier->post(notice);
    });
}

void EditWindowBanners::didReceiveNotificationResponse(const QString& identifier, const QString& action) {
    // Both parts must match, so replies to other notices, or other actions on this one, are
    // ignored.
    if (identifier != EditWindowController::PasswordRequiredNotificationIdentifier ||
        action != EditWindowController::PasswordRequiredShowKeyloftActionIdentifier)
        return;
    ApplicationDelegate* app = ApplicationDelegate::shared();
    // While locked, the request is left as a flag on the delegate instead of being signalled.
    // Without a delegate the window counts as unlocked.
    if (app && app->isLocked())
        app->setShowCloudSignInAfterLogin(true);
    else
        emit m_window.cloudSignInRequested();
}
