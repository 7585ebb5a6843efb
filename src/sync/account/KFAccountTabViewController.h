#pragma once

#include "platform/foundation/Error.h"
#include "platform/corekeyloft/KFSignInCredentials.h"
#include "platform/corekeyloft/KFSyncKeyScanResult.h"
#include "platform/corekeyloft/MVKeyloftCloudUser.h"
#include "controls/OLResizingTabViewController.h"

#include <optional>

class KFAccountTabViewControllerDelegate;
class KFAccountViewController;
class KFCreateAccountViewController;
class KFSignInViewController;
class KFSuccessViewController;
class KFWelcomeViewController;

// The cloud account set-up panes: create account, sign in, success and welcome, one shown at
// a time, without tabs to choose them. Hosted by the first-run set-up and by the account
// window; in the window, a change of pane animates the window to the new pane's height.
class KFAccountTabViewController : public OLResizingTabViewController {
    Q_OBJECT
public:
    enum Pane { CreateAccount = 0, SignIn = 1, Success = 2, Welcome = 3 };

    explicit KFAccountTabViewController(QWidget* parent = nullptr);
    ~KFAccountTabViewController() override;

    // The panes, made on first call (this view itself). The panes take
    // showsSetupNavigationControls as it is now; a later change does not reach them.
    QWidget* view();
    KFWelcomeViewController* welcomeViewController();
    KFSignInViewController* signInViewController();
    KFCreateAccountViewController* createAccountViewController();
    KFSuccessViewController* successViewController();
    int selectedTabViewItemIndex() const;

    KFAccountTabViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KFAccountTabViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool showsSetupNavigationControls() const { return m_showsSetupNavigationControls; }
    void setShowsSetupNavigationControls(bool on) { m_showsSetupNavigationControls = on; }
    bool accountSetupWillGenerateNewSyncKey() const { return m_willGenerateNewSyncKey; }
    void setAccountSetupWillGenerateNewSyncKey(bool on) { m_willGenerateNewSyncKey = on; }
    bool presentedIndependently() const { return m_presentedIndependently; }
    void setPresentedIndependently(bool on) { m_presentedIndependently = on; }

    // Seconds; the window follows the panes' heights only when presented on its own.
    double windowResizingAnimationDuration() const override { return 0.1; }
    // A window not shown yet takes its size when it opens.
    bool allowsWindowResize() const override { return m_presentedIndependently && window()->isVisible(); }

    void showCreateAccount() { showCreateAccountWithUsername({}); }
    void showCreateAccountWithUsername(const QString& email);
    void showSignIn() { showSignInWithUsername({}, {}); }
    // A null name or error leaves what was given before.
    void showSignInWithUsername(const QString& email, const Error& error);
    void signInWithCredentials(const KFSignInCredentials& credentials);
    void showSuccess();
    void showSuccessWithNoKFAccountInfo();
    void showSuccessWithNewSyncKeyInfo();
    void showWelcome();
    void showWelcomeWithError(const Error& error);
    void showWelcomeSyncKeyScanning();
    void resetWelcomeControls();

    // Called by the panes.
    void skipButtonPressed();
    void continueButtonPressed();
    void signInComplete() { showSuccess(); }
    void createAccountComplete();
    std::optional<MVKeyloftCloudUser> userFromCreateAccountTab();
    void setupWithUsername(const QString& email);
    void setupWithSyncKeyScanResult(const KFSyncKeyScanResult& result);
    void cloudAccountCreated(const MVKeyloftCloudUser& user);

signals:
    void selectedPaneChanged(int index);

protected:
    // The panes lie on the control background colour.
    void paintEvent(QPaintEvent* event) override;

private:
    void select(Pane pane);
    KFAccountViewController* pane(int index) const;

    KFAccountTabViewControllerDelegate* m_delegate = nullptr;
    bool m_viewLoaded = false;
    int m_shownIndex = -1;
    KFCreateAccountViewController* m_createAccount = nullptr;
    KFSignInViewController* m_signIn = nullptr;
    KFSuccessViewController* m_success = nullptr;
    KFWelcomeViewController* m_welcome = nullptr;
    bool m_showsSetupNavigationControls = false;
    bool m_willGenerateNewSyncKey = false;
    bool m_presentedIndependently = false;
};
