#pragma once

#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

#include <QPointer>
#include <memory>

class OLBackupSyncKeyNavigationCoordinatorViewController;
class OLRescueCodeNavigationCoordinatorViewController;
namespace Ui {
class OLOnBoardThisDeviceLandingViewController;
}

// "Setup Your Sync Key": a new key, or the key of another device.
class OLOnBoardThisDeviceLandingViewController : public OLOnBoardThisDeviceNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLOnBoardThisDeviceLandingViewController(QWidget* parent = nullptr);
    ~OLOnBoardThisDeviceLandingViewController() override;

    QString displayTitle() const override { return tr("Setup Your Sync Key"); }
    void viewWillAppear() override;

    OLRescueCodeNavigationCoordinatorViewController* rescueCodeNavCoordinatorViewController();
    // The backup of a new key, made once and kept (not a window of its own).
    OLBackupSyncKeyNavigationCoordinatorViewController* backupSyncKeyNavCoordinatorViewController();

    Ui::OLOnBoardThisDeviceLandingViewController* ui() const { return m_ui.get(); }

public slots:
    void haveSyncKey();
    void newSyncKey();
    void next();

private:
    void updateInterfaceForGeneratedSuccess(bool success);

    std::unique_ptr<Ui::OLOnBoardThisDeviceLandingViewController> m_ui;
    QPointer<OLRescueCodeNavigationCoordinatorViewController> m_rescueCoordinator;
    QPointer<OLBackupSyncKeyNavigationCoordinatorViewController> m_backupCoordinator;
};
