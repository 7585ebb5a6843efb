#pragma once

#include "sync/account/KFAccountTabViewControllerDelegate.h"
#include "platform/corekeyloft/KFSignInCredentials.h"
#include "util/WindowController.h"

#include <memory>

class KFAccountTabViewController;

namespace Ui {
class KFAccountWindowController;
}

// The stand-alone Keyloft Cloud account window: sign in or create an account outside the
// first-run set-up. A newly created account is kept as an entry.
class KFAccountWindowController : public WindowController, public KFAccountTabViewControllerDelegate {
    Q_OBJECT
public:
    explicit KFAccountWindowController(QObject* parent = nullptr);
    ~KFAccountWindowController() override;

    KFAccountTabViewController* accountTabViewController();

    void showWelcomeView();
    // The sign-in pane, with the synced user name when the database is unlocked.
    void showSignInView();
    void signInWithCredentials(const KFSignInCredentials& credentials);

    void accountSetupShouldPersistAccountDetails(const MVKeyloftCloudUser& user) override;

protected:
    std::unique_ptr<QWidget> loadWindow() override;
    void windowDidLoad() override;

private:
    std::unique_ptr<Ui::KFAccountWindowController> m_ui;
    KFAccountTabViewController* m_accountTabViewController = nullptr;
};
