/*
 * Shows a small introduction with an animation and a check box that turns on launching an agent at
 * login. loadWindow builds the widgets and windowDidLoad then fills and connects them. Lock and
 * unlock notifications can arrive before that, so the state is kept in m_locked and applied once
 * there is a UI. A click on the box goes through m_launchAtLogin, shows the stored preference
 * again and closes the window by a posted call.
 */
#include "quickaccess/MVOGettingStartedWindowController.h"

#include "util/ApplicationDelegate.h"
#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "quickaccess/OLHKRegistrationManager.h"
#include "util/OLPreferenceKeys.h"
#include "platform/foundation/UserDefaults.h"
#include "ui_GettingStartedWindow.h"

#include <QMovie>
#include <QPointer>

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence a plain function at file scope.
static void initQuickAccessResources() {
    Q_INIT_RESOURCE(quickaccess);
}

MVOGettingStartedWindowController::MVOGettingStartedWindowController(QObject* parent)
    : WindowController(QStringLiteral("GettingStartedWindow"), parent),
      m_launchAtLogin([](bool on) { OLHKRegistrationManager::defaultManager().launchAtLogin(on); }) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(QStringLiteral("OLApplicationWillLockNotification"), nullptr, this,
                       [this](const Notification&) { setLocked(true); });
    center.addObserver(QStringLiteral("OLApplicationDidUnlockNotification"), nullptr, this,
                       [this](const Notification&) { setLocked(false); });
}

MVOGettingStartedWindowController::~MVOGettingStartedWindowController() {
    // The observer lambdas capture a raw this, so they have to be unregistered before the object
    // goes away.
    NotificationCenter::defaultCenter().removeObserversFor(this);
}

std::unique_ptr<QWidget> MVOGettingStartedWindowController::loadWindow() {
    auto window = std::make_unique<QWidget>();
    m_ui = std::make_unique<Ui::GettingStartedWindow>();
    m_ui->setupUi(window.get());
    return window;
}

void MVOGettingStartedWindowController::windowDidLoad() {
    initQuickAccessResources();
    QFont title = m_ui->titleLabel->font();
    title.setPointSize(20);
    title.setBold(true);
    m_ui->titleLabel->setFont(title);
    QFont subtitle = m_ui->subtitleLabel->font();
    subtitle.setPointSize(16);
    subtitle.setWeight(QFont::Light);
    m_ui->subtitleLabel->setFont(subtitle);
    // The window is the movie's parent and deletes it; m_movie merely borrows the pointer.
    m_movie = new QMovie(QStringLiteral(":/quickaccess/SidewickAgentExample.gif"), QByteArray(), window());
    m_ui->animatedImageView->setMovie(m_movie);
    m_movie->start();
    m_ui->preferenceButton->setChecked(UserDefaults::standard().boolForKey(OLPreferenceLaunchAtLoginKey));
    ApplicationDelegate* app = ApplicationDelegate::shared();
    // With no application delegate the last recorded state is used, which starts as locked.
    setLocked(app ? app->isLocked() : m_locked);
    // The clicked signal, unlike toggled, is not emitted by setChecked, so restoring the box from
    // the defaults doesn't run toggleCheckbox again.
    connect(m_ui->preferenceButton, &QCheckBox::clicked, this, &MVOGettingStartedWindowController::toggleCheckbox);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &MVOGettingStartedWindowController::dismiss);
    connect(m_ui->helpButton, &QPushButton::clicked, this, &MVOGettingStartedWindowController::showHelp);
}

void MVOGettingStartedWindowController::setLocked(bool locked) {
    // Recorded before the UI check, so that a change arriving ahead of loading isn't lost.
    m_locked = locked;
    if (!m_ui)
        return;
    m_ui->preferenceButton->setEnabled(!locked);
    m_ui->preferenceButton->setToolTip(locked ? tr("Unlock Keyloft to enable Sidewick") : QString());
}

void MVOGettingStartedWindowController::toggleCheckbox() {
    // Enables the agent whatever the box's new state, then goes.
    if (m_launchAtLogin)
        m_launchAtLogin(true);
    // The click has already flipped the box; this puts it back to what the defaults hold.
    if (m_ui)
        m_ui->preferenceButton->setChecked(UserDefaults::standard().boolForKey(OLPreferenceLaunchAtLoginKey));
    // The controller may be deleted before the posted call runs; the QPointer is then null and the
    // call does nothing.
    QPointer<MVOGettingStartedWindowController> self(this);
    MainThread::post([self] {
        if (self)
            self->dismiss();
    });
}

void MVOGettingStartedWindowController::dismiss() {
    close();
}

void MVOGettingStartedWindowController::showHelp() {
    MVBundledURLHandler::sharedHandler().openURLForKey(QStringLiteral("OLSidewickAgentLearnMoreURLKey"));
}
