#include "OLSyncKeyCoordinators.h"

#include "OLCompletedSyncKeyOnBoardingLandingViewController.h"
#include "OLOnBoardThisDeviceLandingViewController.h"
#include "OLRescueCodeLandingViewController.h"

#include <QPointer>
#include <QTimer>

OLOnBoardThisDeviceNavigationCoordinatorViewController::OLOnBoardThisDeviceNavigationCoordinatorViewController(QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {
    setBackHidden(true);
}

OLNavigationContentViewController* OLOnBoardThisDeviceNavigationCoordinatorViewController::makeLandingViewController() {
    return new OLOnBoardThisDeviceLandingViewController(this);
}

void OLOnBoardThisDeviceNavigationCoordinatorViewController::popTopViewControllerWithCompletion(
    std::function<void()> completion) {
    QPointer<OLOnBoardThisDeviceNavigationCoordinatorViewController> self(this);
    OLNavigationCoordinatorViewController::popTopViewControllerWithCompletion([self, completion = std::move(completion)] {
        if (self)
            self->updateBackButton();
        if (completion)
            completion();
    });
}

void OLOnBoardThisDeviceNavigationCoordinatorViewController::updateBackButton() {
    QPointer<OLOnBoardThisDeviceNavigationCoordinatorViewController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setBackHidden(self->topViewController() == self->landingViewController());
    });
}

OLRescueCodeNavigationCoordinatorViewController::OLRescueCodeNavigationCoordinatorViewController(QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {}

OLRescueCodeNavigationCoordinatorViewController* OLRescueCodeNavigationCoordinatorViewController::initFromStoryboard(QWidget* parent) {
    return new OLRescueCodeNavigationCoordinatorViewController(parent);
}

OLNavigationContentViewController* OLRescueCodeNavigationCoordinatorViewController::makeLandingViewController() {
    return new OLRescueCodeLandingViewController(this);
}

OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController(
    QWidget* parent)
    : OLNavigationCoordinatorViewController(parent) {}

OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController*
OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::initFromStoryboard(QWidget* parent) {
    return new OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController(parent);
}

OLNavigationContentViewController* OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController::makeLandingViewController() {
    return new OLCompletedSyncKeyOnBoardingLandingViewController(this);
}
