#pragma once

#include "OLNavigationCoordinatorViewController.h"

// The set-up wizard of this device: Back only away from its landing page.
class OLOnBoardThisDeviceNavigationCoordinatorViewController : public OLNavigationCoordinatorViewController {
    Q_OBJECT
public:
    explicit OLOnBoardThisDeviceNavigationCoordinatorViewController(QWidget* parent = nullptr);
    void popTopViewControllerWithCompletion(std::function<void()> completion) override;

protected:
    OLNavigationContentViewController* makeLandingViewController() override;

private:
    void updateBackButton();
};

// The import wizard: camera, rescue words or a sync-key file.
class OLRescueCodeNavigationCoordinatorViewController : public OLNavigationCoordinatorViewController {
    Q_OBJECT
public:
    explicit OLRescueCodeNavigationCoordinatorViewController(QWidget* parent = nullptr);
    static OLRescueCodeNavigationCoordinatorViewController* initFromStoryboard(QWidget* parent);

protected:
    OLNavigationContentViewController* makeLandingViewController() override;
};

// The closing "Sync Key Setup Complete" step.
class OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController : public OLNavigationCoordinatorViewController {
    Q_OBJECT
public:
    explicit OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController(QWidget* parent = nullptr);
    static OLCompletedSyncKeyOnBoardingNavigationCoordinatorViewController* initFromStoryboard(QWidget* parent);

protected:
    OLNavigationContentViewController* makeLandingViewController() override;
};
