/*
 * Declares a pane driven by flags: the owner sets them, then lets the pane appear, and
 * viewWillAppear turns them into texts and visible buttons. The setters touch no widget, so a
 * change made while the pane is showing waits for the next appearance.
 */
#pragma once

#include "sync/account/KFAccountViewController.h"

#include <QWidget>

#include <memory>

class OLAnimatedCheckMarkView;
class QLabel;
class QPushButton;

namespace Ui {
class KFSuccessViewController;
}

// The last pane of the cloud account set-up: the account is ready, or a sync key was
// imported without one.
class KFSuccessViewController : public QWidget, public KFAccountViewController {
    Q_OBJECT
public:
    explicit KFSuccessViewController(QWidget* parent = nullptr);
    ~KFSuccessViewController() override;

    QPushButton* skipButton() const override;

    bool showsNewSyncKeyInfo() const { return m_showsNewSyncKeyInfo; }
    void setShowsNewSyncKeyInfo(bool on) { m_showsNewSyncKeyInfo = on; }
    bool keyloftCloudAccountMissing() const { return m_keyloftCloudAccountMissing; }
    // True selects the wording for an imported sync key, with no detail line; false the wording
    // for an activated account.
    void setKeyloftCloudAccountMissing(bool on) { m_keyloftCloudAccountMissing = on; }

    QPushButton* closeWindowButton() const;
    QPushButton* continueSetupButton() const;
    OLAnimatedCheckMarkView* checkMarkView() const;
    QLabel* titleTextField() const;
    QLabel* detailTextField() const;
    QLabel* syncKeyInfoLabel() const;

    void viewWillAppear() override;
    void viewDidAppear() override;

private:
    std::unique_ptr<Ui::KFSuccessViewController> m_ui;
    // Controls only the sync key label; it is independent of the flag below, so both can be set.
    bool m_showsNewSyncKeyInfo = false;
    bool m_keyloftCloudAccountMissing = false;
};
