#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

class MVPasswordStrength;
class OLSetupViewController;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace Ui {
class OLSetupViewController;
}

// The master password step of the first-run set-up: the password and its confirmation, masked or
// shown in a second pair of fields, the strength warning, the validity that enables the button,
// and the button, which creates the database with the password. The set-up controller owns it
// and forwards the step's actions to it.
class OLSetupMasterPasswordStep {
    Q_DECLARE_TR_FUNCTIONS(OLSetupViewController)
public:
    explicit OLSetupMasterPasswordStep(OLSetupViewController* setup);
    ~OLSetupMasterPasswordStep();

    // Takes the step's controls from the set-up's form and connects them.
    void attach(const Ui::OLSetupViewController& ui);

    QLineEdit* passwordField() const { return m_passwordField; }
    QLineEdit* confirmationField() const { return m_confirmationField; }
    QLineEdit* unmaskedPasswordField() const { return m_unmaskedPasswordField; }
    QLineEdit* unmaskedConfirmationField() const { return m_unmaskedConfirmationField; }
    QPushButton* maskingButton() const { return m_maskingButton; }
    QPushButton* passwordButton() const { return m_passwordButton; }
    QLabel* errorField() const { return m_errorField; }
    QLabel* warningsTextView() const { return m_warningsTextView; }

    void setPassword();
    void togglePasswordMasking(bool masked);
    void controlTextDidChange();

private:
    bool passwordsAreValid() const;
    QString shownPassword() const;
    QString shownConfirmation() const;
    void updatePasswordWarnings();

    OLSetupViewController* m_setup;
    std::unique_ptr<MVPasswordStrength> m_strengthMeter;
    QLineEdit* m_passwordField = nullptr;
    QLineEdit* m_confirmationField = nullptr;
    QLineEdit* m_unmaskedPasswordField = nullptr;
    QLineEdit* m_unmaskedConfirmationField = nullptr;
    QPushButton* m_maskingButton = nullptr;
    QPushButton* m_passwordButton = nullptr;
    QLabel* m_errorField = nullptr;
    QProgressBar* m_spinningIndicator = nullptr;
    QLabel* m_warningsTextView = nullptr;
};
