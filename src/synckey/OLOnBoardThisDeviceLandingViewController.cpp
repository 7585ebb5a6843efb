/*
 * Offers two ways to a sync key: making a new one on this page, or handing the window to the
 * rescue code coordinator. A new key goes through the base class's
 * attemptToSetSyncKeyUsingScanResult, and its success callback switches the page to the view with
 * Next, which hands the window to the backup coordinator. Both coordinators are made on first use
 * and held by QPointer, so one that was destroyed is made again.
 */
#include "synckey/OLOnBoardThisDeviceLandingViewController.h"

#include "ui_OLOnBoardThisDeviceLandingViewController.h"

#include "platform/corekeyloft/MVBundledURLHandler.h"
#include "platform/corekeyloft/MVSessionSyncKeyHelper.h"
#include "platform/datamodel/MVStatisticsMessenger.h"
#include "synckey/OLBackupSyncKeyReminder.h"
#include "synckey/OLSyncKeyCoordinators.h"

#include <QPointer>
#include <QTimer>

OLOnBoardThisDeviceLandingViewController::OLOnBoardThisDeviceLandingViewController(QWidget* parent)
    : OLOnBoardThisDeviceNavigationContentViewController(parent),
      m_ui(std::make_unique<Ui::OLOnBoardThisDeviceLandingViewController>()) {
    m_ui->setupUi(this);
    setHelpURL(MVBundledURLHandler::sharedHandler().URLforKey(QStringLiteral("OLSyncSetupHelpURLKey")));
    m_ui->spinner->hide();
    connect(m_ui->newSyncKeyButton, &QAbstractButton::clicked, this,
            &OLOnBoardThisDeviceLandingViewController::newSyncKey);
    connect(m_ui->haveSyncKeyButton, &QAbstractButton::clicked, this,
            &OLOnBoardThisDeviceLandingViewController::haveSyncKey);
    connect(m_ui->nextButton, &QAbstractButton::clicked, this, &OLOnBoardThisDeviceLandingViewController::next);
    setFocusProxy(m_ui->newSyncKeyButton);
}

OLOnBoardThisDeviceLandingViewController::~OLOnBoardThisDeviceLandingViewController() = default;

void OLOnBoardThisDeviceLandingViewController::viewWillAppear() {
    // The base class sets Back from the page's own flag, so hiding it has to come afterwards. The
    // page also returns to its two choices here, so coming back from the backup does not show the
    // success view again.
    OLOnBoardThisDeviceNavigationContentViewController::viewWillAppear();
    if (navCoordinator())
        navCoordinator()->backButton()->hide();
    updateInterfaceForGeneratedSuccess(false);
}

OLRescueCodeNavigationCoordinatorViewController*
OLOnBoardThisDeviceLandingViewController::rescueCodeNavCoordinatorViewController() {
    if (!m_rescueCoordinator)
        m_rescueCoordinator = OLRescueCodeNavigationCoordinatorViewController::initFromStoryboard(window());
    return m_rescueCoordinator;
}

OLBackupSyncKeyNavigationCoordinatorViewController*
OLOnBoardThisDeviceLandingViewController::backupSyncKeyNavCoordinatorViewController() {
    if (!m_backupCoordinator)
        m_backupCoordinator = OLBackupSyncKeyNavigationCoordinatorViewController::initFromStoryboard(window());
    return m_backupCoordinator;
}

void OLOnBoardThisDeviceLandingViewController::haveSyncKey() {
    OLNavigationCoordinatorViewController* coordinator = navCoordinator();
    if (!coordinator)
        return;
    OLRescueCodeNavigationCoordinatorViewController* rescue = rescueCodeNavCoordinatorViewController();
    // Cancel is carried over before the switch, because changeToNavCoordinator runs the other
    // coordinator's viewWillAppear, which reads this setting.
    rescue->setDisplayCancelButton(coordinator->displayCancelButton());
    coordinator->changeToNavCoordinator(rescue);
}

void OLOnBoardThisDeviceLandingViewController::newSyncKey() {
    m_ui->spinner->show();
    QPointer<OLOnBoardThisDeviceLandingViewController> self(this);
    attemptToSetSyncKeyUsingScanResult(KFSyncKeyScanResult(MVSessionSyncKeyHelper::generateSyncKey()), [self] {
        // Success can be reported from inside the call above or later from an alert button; the
        // timer puts off the page change until control is back in the event loop. The page is also
        // the timer's context, so nothing runs if it is destroyed in between.
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            OLBackupSyncKeyReminder::setupReminder();
            self->m_ui->spinner->hide();
            self->updateInterfaceForGeneratedSuccess(true);
            self->m_ui->nextButton->setFocus(Qt::OtherFocusReason);
            MVStatisticsMessenger::sharedMessenger().postAction(108, 3);
        });
    });
}

void OLOnBoardThisDeviceLandingViewController::next() {
    // The new key's backup comes next; it goes on to "Sync Key Setup Complete".
    if (OLNavigationCoordinatorViewController* coordinator = navCoordinator())
        coordinator->changeToNavCoordinator(backupSyncKeyNavCoordinatorViewController());
}

void OLOnBoardThisDeviceLandingViewController::updateInterfaceForGeneratedSuccess(bool success) {
    m_ui->instructionLabel->setVisible(!success);
    m_ui->buttonStackView->setVisible(!success);
    m_ui->successGeneratedView->setVisible(success);
    if (!success)
        m_ui->spinner->hide();
    // The coordinator sets focus on the page after viewWillAppear, and the proxy passes it to the
    // button that fits the current state.
    setFocusProxy(success ? m_ui->nextButton : m_ui->newSyncKeyButton);
}
