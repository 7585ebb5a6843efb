#pragma once

#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

#include <memory>

namespace Ui {
class OLCompletedSyncKeyOnBoardingLandingViewController;
}

// "Sync Key Setup Complete": where to read on, and Done.
class OLCompletedSyncKeyOnBoardingLandingViewController : public OLOnBoardThisDeviceNavigationContentViewController {
    Q_OBJECT
public:
    explicit OLCompletedSyncKeyOnBoardingLandingViewController(QWidget* parent = nullptr);
    ~OLCompletedSyncKeyOnBoardingLandingViewController() override;

    QString displayTitle() const override { return tr("Sync Key Setup Complete"); }
    void viewDidAppear() override;
    Ui::OLCompletedSyncKeyOnBoardingLandingViewController* ui() const { return m_ui.get(); }

    // The address key opened by the link button with `tag`, empty for none.
    static QString urlKeyForTag(int tag);

public slots:
    void clickedInfoLink();
    void done();

private:
    std::unique_ptr<Ui::OLCompletedSyncKeyOnBoardingLandingViewController> m_ui;
};
