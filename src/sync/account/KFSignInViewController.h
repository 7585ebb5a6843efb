/*
 * Declares a pane that takes its input from two places: the user's typing, handled by signIn, and
 * the set-up around it, which presets a user or an error or passes ready credentials to
 * signInWithCredentials. Preset values are only stored by the setters and reach the widgets in
 * viewWillAppear. The widget accessors return pointers owned by the pane's widget tree, valid as
 * long as the pane.
 */
#pragma once

#include "platform/foundation/Error.h"
#include "sync/account/KFAccountViewController.h"
#include "platform/corekeyloft/KFSignInCredentials.h"
#include "platform/corekeyloft/MVKeyloftCloudUser.h"
#include "controls/OLMaskToggleViewDelegate.h"

#include <QWidget>

#include <memory>
#include <optional>

class OLMaskToggleView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace Ui {
class KFSignInViewController;
}

// The sign-in pane of the cloud account set-up: an e-mail address and password, or an
// e-mail address alone to be sent a sign-in link.
class KFSignInViewController : public QWidget, public KFAccountViewController, public OLMaskToggleViewDelegate {
    Q_OBJECT
public:
    explicit KFSignInViewController(QWidget* parent = nullptr);
    // Defined in the source file, where the Ui class is complete, as the unique_ptr to it needs.
    ~KFSignInViewController() override;

    QPushButton* skipButton() const override;

    std::optional<MVKeyloftCloudUser> cloudUser() const { return m_cloudUser; }
    void setCloudUser(const MVKeyloftCloudUser& user) { m_cloudUser = user; }
    Error authError() const { return m_authError; }
    // Does not update a pane that is already showing; the error appears at the next
    // viewWillAppear.
    void setAuthError(const Error& error) { m_authError = error; }

    QLineEdit* emailField() const;
    OLMaskToggleView* maskToggleView() const;
    QLineEdit* magicLinkEmailField() const;
    QTabWidget* signInSwitcherTabView() const;
    QPushButton* submitButton() const;
    QPushButton* createAccountButton() const;
    QLabel* errorLabel() const;
    QLabel* signingInLabel() const;
    QProgressBar* spinner() const;
    // The identifier of the switcher's selected tab: "1" password, "2" e-mail link.
    QString selectedSwitcherTab() const;

    void viewWillAppear() override;
    void viewDidAppear() override;

    void signIn();
    // Starts the request at once, without reading the text fields.
    void signInWithCredentials(const KFSignInCredentials& credentials);
    void maskViewReturnKeyPressed(QObject* sender) override;

private:
    // Returns true when the form can be sent; as a side effect it replaces the error label's text,
    // with an empty one on success.
    bool validateTextFields();
    void switcherTabWillChange(int index);
    void setBusy(bool busy);

    std::unique_ptr<Ui::KFSignInViewController> m_ui;
    std::optional<MVKeyloftCloudUser> m_cloudUser;
    // Tested as a condition before use, so a default-constructed value stands for no error.
    Error m_authError;
};
