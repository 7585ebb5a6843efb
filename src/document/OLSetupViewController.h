#pragma once

#include "sync/account/KFAccountTabViewController.h"
#include "sync/account/KFAccountTabViewControllerDelegate.h"
#include "document/OLSetupMasterPasswordStep.h"
#include "document/OLSetupView.h"
#include "document/OLViewHolder.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class KFAccountExistsWindowController;
class OLDocument;
class OLSetupBiometricStep;
class OLSetupCloudAccountSteps;
class OLSetupViewControllerDelegate;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// The first-run set-up of a new database: the cloud account panes, the master password (which
// creates the database), then biometric unlock, anonymous statistics and the breach check. It
// only moves forward.
class OLSetupViewController : public QObject, public KFAccountTabViewControllerDelegate {
    Q_OBJECT
public:
    enum Step : unsigned {
        Welcome = 0,
        MasterPassword = 1,
        BiometricUnlock = 2,
        Statistics = 3,
        PasswordReview = 4,
        Finished = 5,
        CloudAccount = 6,
    };

    explicit OLSetupViewController(OLDocument* document, QObject* parent = nullptr);
    ~OLSetupViewController() override;

    // The set-up's view (made with the controller); the main window takes it over.
    OLSetupView* view() const { return m_view.get(); }
    unsigned currentStep() const { return m_currentStep; }
    bool hasDatabaseBeenCreated() const { return m_hasDatabaseBeenCreated; }
    bool initializeKeyloftCloudAfterCreatingDatabase() const { return m_initializeCloudAfterCreatingDatabase; }
    QVariantMap configuration() const { return m_configuration; }
    KFAccountTabViewController* accountTabViewController() const { return m_accountTabViewController; }

    OLSetupViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLSetupViewControllerDelegate* delegate) { m_delegate = delegate; }

    // The step views and their controls.
    QWidget* stepView(Step step) const;
    QLineEdit* passwordField() const { return m_passwordStep->passwordField(); }
    QLineEdit* confirmationField() const { return m_passwordStep->confirmationField(); }
    QLineEdit* unmaskedPasswordField() const { return m_passwordStep->unmaskedPasswordField(); }
    QLineEdit* unmaskedConfirmationField() const { return m_passwordStep->unmaskedConfirmationField(); }
    QPushButton* maskingButton() const { return m_passwordStep->maskingButton(); }
    QPushButton* passwordButton() const { return m_passwordStep->passwordButton(); }
    QLabel* errorField() const { return m_passwordStep->errorField(); }
    QLabel* warningsTextView() const { return m_passwordStep->warningsTextView(); }
    QPushButton* enableTouchIDLoginButton() const { return m_enableTouchIDLoginButton; }
    QCheckBox* enableStatisticsSwitch() const { return m_enableStatisticsSwitch; }
    QPushButton* enablePasswordReviewButton() const { return m_enablePasswordReviewButton; }

    // Actions.
    void setPassword();
    void togglePasswordMasking(bool masked);
    void controlTextDidChange();
    void enableTouchIDLogin();
    void disableTouchIDLogin();
    void enableStatistics();
    void disableStatistics();
    void enablePasswordReview();
    void disablePasswordReview();
    void showSyncSetup();
    void skipSyncSetup();

    // The cloud account panes.
    void accountSetupSkipButtonPressed(unsigned code) override;
    void accountSetupCompletedContinueButtonPressed() override;
    void accountSetupCollectedUsername(const QString& email) override;
    void accountSetupShouldPersistAccountDetails(const MVKeyloftCloudUser& user) override;
    void accountSetupCollectedSyncKeyScanResult(const KFSyncKeyScanResult& result) override;
    std::optional<MVKeyloftCloudUser> cloudUserToPersist() const;
    KFAccountExistsWindowController* accountExistsWindowController() const;

    // The statistics name of the last skip of the account panes.
    static QString abortLocationName();
    static unsigned lastSkipCode();
    static void setLastSkipCode(unsigned code);

signals:
    void stepChanged(unsigned step);
    // The database creation of the password step ended (false: the fatal-error path runs).
    void databaseCreationFinished(bool created);

protected:
    // Return on a step runs its default button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class OLSetupBiometricStep;
    friend class OLSetupCloudAccountSteps;
    friend class OLSetupMasterPasswordStep;

    void buildView();
    void showStep(Step step, QWidget* view, QWidget* firstResponder);
    void showWelcomeStep();
    void showMasterPasswordStep();
    void showStepAfterPassword();
    void nextStep();
    void finishSteps();
    // The password step's database creation ended: the cloud account collected before it is
    // kept, then the set-up moves on.
    void passwordStepDidCreateDatabase(bool created);
    void createDatabaseWithPassword(QString password, bool deferInstallingSampleData,
                                    std::function<void(bool created)> completion);
    void presentError(const class Error& error) const;

    OLDocument* m_document;
    OLSetupViewControllerDelegate* m_delegate = nullptr;
    // Handed to the main window, which takes it over.
    OLViewHolder<OLSetupView> m_view;
    QStackedWidget* m_stackView = nullptr;
    QPointer<KFAccountTabViewController> m_accountTabViewController;
    std::unique_ptr<OLSetupMasterPasswordStep> m_passwordStep;
    std::unique_ptr<OLSetupBiometricStep> m_biometricStep;
    std::unique_ptr<OLSetupCloudAccountSteps> m_cloudAccount;
    QVariantMap m_configuration;

    QWidget* m_masterPasswordView = nullptr;
    QWidget* m_enableTouchIDView = nullptr;
    QWidget* m_enableStatisticsView = nullptr;
    QWidget* m_enablePwnedView = nullptr;
    QPushButton* m_enableTouchIDLoginButton = nullptr;
    QPushButton* m_disableTouchIDLoginButton = nullptr;
    QCheckBox* m_enableStatisticsSwitch = nullptr;
    QPushButton* m_enableStatisticsButton = nullptr;
    QPushButton* m_enablePasswordReviewButton = nullptr;
    QPushButton* m_disablePasswordReviewButton = nullptr;

    unsigned m_currentStep = Welcome;
    bool m_hasDatabaseBeenCreated = false;
    bool m_initializeCloudAfterCreatingDatabase = false;
};
