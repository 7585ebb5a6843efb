#pragma once

#include "Error.h"

#include <QObject>
#include <QPointer>

class KFAccountTabViewControllerDelegate;
class KFWelcomeViewController;
class QLabel;
class QStackedWidget;
class QWidget;

// The cloud account set-up panes: welcome, create account, sign in and success, one shown at
// a time. Hosted by the first-run set-up and by the account window.
class KFAccountTabViewController : public QObject {
    Q_OBJECT
public:
    enum Pane { CreateAccount = 0, SignIn = 1, Success = 2, Welcome = 3 };

    explicit KFAccountTabViewController(QObject* parent = nullptr);
    ~KFAccountTabViewController() override;

    // The panes' view, made on first call; its parent owns it once placed.
    QWidget* view();
    KFWelcomeViewController* welcomeViewController();
    int selectedTabViewItemIndex() const;

    KFAccountTabViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(KFAccountTabViewControllerDelegate* delegate) { m_delegate = delegate; }
    bool showsSetupNavigationControls() const { return m_showsSetupNavigationControls; }
    void setShowsSetupNavigationControls(bool on);
    bool accountSetupWillGenerateNewSyncKey() const { return m_willGenerateNewSyncKey; }
    void setAccountSetupWillGenerateNewSyncKey(bool on) { m_willGenerateNewSyncKey = on; }

    void showWelcome();
    void showWelcomeWithError(const Error& error);
    void resetWelcomeControls();
    void showWelcomeSyncKeyScanning();
    void showCreateAccountWithUsername(const QString& email);
    void showSuccess();

    // Pane actions.
    void skipButtonPressed(unsigned code = 1);
    void setupWithUsername(const QString& email);

private:
    void select(Pane pane);

    KFAccountTabViewControllerDelegate* m_delegate = nullptr;
    QPointer<QStackedWidget> m_tabs;
    KFWelcomeViewController* m_welcome = nullptr;
    QLabel* m_createAccountLabel = nullptr;
    bool m_showsSetupNavigationControls = false;
    bool m_willGenerateNewSyncKey = false;
};
