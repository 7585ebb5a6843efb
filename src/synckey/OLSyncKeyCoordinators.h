#pragma once

#include "synckey/OLNavigationCoordinatorViewController.h"

#include <QPointer>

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

// The backup wizard: its own window ("Backup Sync Key") or the step after a new key was made on
// this device. Done on a backup page removes the reminder; either way the wizard then closes
// (its own window) or goes on to "Sync Key Setup Complete".
class OLBackupSyncKeyNavigationCoordinatorViewController : public OLNavigationCoordinatorViewController {
    Q_OBJECT
public:
    explicit OLBackupSyncKeyNavigationCoordinatorViewController(QWidget* parent = nullptr);
    static OLBackupSyncKeyNavigationCoordinatorViewController* initFromStoryboard(QWidget* parent);

    bool presentedIndependently() const { return m_presentedIndependently; }
    void setPresentedIndependently(bool on);

    void popTopViewControllerWithCompletion(std::function<void()> completion) override;
    void viewWillAppear() override;
    // Every page off the screen, a print in preparation stopped (the window closed).
    void windowWillClose();

public slots:
    void back() override;
    void didBackupSyncKey();
    void didNotBackupSyncKey();

protected:
    OLNavigationContentViewController* makeLandingViewController() override;

private:
    void updateBackButton();
    void moveToNextNavCoordinatorOrCloseWindow();

    bool m_presentedIndependently = false;
    QPointer<OLNavigationCoordinatorViewController> m_completedCoordinator;
};

// The "Add a Device" wizard: one page of QR codes, no Back; Done closes the window.
class OLOnBoardAnotherDeviceNavigationCoordinatorViewController : public OLNavigationCoordinatorViewController {
    Q_OBJECT
public:
    explicit OLOnBoardAnotherDeviceNavigationCoordinatorViewController(QWidget* parent = nullptr);
    static OLOnBoardAnotherDeviceNavigationCoordinatorViewController* initFromStoryboard(QWidget* parent);

public slots:
    void done();

protected:
    OLNavigationContentViewController* makeLandingViewController() override;
};
