#pragma once

#include "sync/account/KFAccountViewController.h"
#include "platform/corekeyloft/MVKeyloftCloudUser.h"
#include "controls/OLMaskToggleViewDelegate.h"

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

class MVPasswordGenerator;
class OLMaskToggleView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace Ui {
class KFCreateAccountViewController;
}

// The create-account pane of the cloud account set-up: registers a Keyloft Cloud account and
// signs in with it.
class KFCreateAccountViewController : public QWidget, public KFAccountViewController, public OLMaskToggleViewDelegate {
    Q_OBJECT
public:
    explicit KFCreateAccountViewController(QWidget* parent = nullptr);
    ~KFCreateAccountViewController() override;

    QPushButton* skipButton() const override;

    std::optional<MVKeyloftCloudUser> cloudUser() const { return m_cloudUser; }
    void setCloudUser(const MVKeyloftCloudUser& user) { m_cloudUser = user; }

    QLineEdit* emailField() const;
    QLineEdit* firstNameField() const;
    QLineEdit* lastNameField() const;
    OLMaskToggleView* maskToggleView() const;
    QCheckBox* generatorCheckboxButton() const;
    QCheckBox* tosCheckboxButton() const;
    QPushButton* termsOfServiceButton() const;
    QPushButton* signInInsteadButton() const;
    QPushButton* submitButton() const;
    QLabel* errorLabel() const;
    QProgressBar* spinner() const;

    void viewWillAppear() override;
    void viewDidAppear() override;

    // The first failing rule's message in `message`, or true when the form can be sent.
    bool isFormValid(QString* message) const;
    void createAccount();
    void maskViewReturnKeyPressed(QObject* sender) override;
    // The cloud server's terms of service; empty without a configured server.
    static QUrl termsOfServiceURL();

private:
    void generatorCheckboxToggled(bool on);
    void setBusy(bool busy);
    void setPassword(const QString& password);
    void signInAfterRegistration();

    std::unique_ptr<Ui::KFCreateAccountViewController> m_ui;
    std::unique_ptr<MVPasswordGenerator> m_passwordGenerator;
    std::optional<MVKeyloftCloudUser> m_cloudUser;
};
