#pragma once

#include <QPointer>
#include <QPushButton>

class KFAccountTabViewController;

// What every cloud account pane answers to: whether the set-up's navigation controls are
// shown, and the pane's skip control. The pane reports to the tab controller that shows it.
class KFAccountViewController {
public:
    virtual ~KFAccountViewController() = default;

    void setTabViewController(KFAccountTabViewController* controller);
    KFAccountTabViewController* tabViewController() const;

    bool showsSetupNavigationControls() const { return m_showsSetupNavigationControls; }
    virtual void setShowsSetupNavigationControls(bool on) { m_showsSetupNavigationControls = on; }
    virtual QPushButton* skipButton() const = 0;

    // Called by the tab controller around showing the pane.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}

protected:
    QPointer<KFAccountTabViewController> m_tabViewController;
    bool m_showsSetupNavigationControls = false;
};
