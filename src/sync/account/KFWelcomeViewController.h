#pragma once

#include "platform/foundation/Error.h"
#include "sync/account/KFAccountViewController.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The welcome pane of the cloud account set-up: an e-mail address to sign in or create an
// account with, or skip.
class KFWelcomeViewController : public QWidget, public KFAccountViewController {
    Q_OBJECT
public:
    explicit KFWelcomeViewController(QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_emailField; }
    QPushButton* continueButton() const { return m_continueButton; }
    QPushButton* skipButton() const override { return m_skipButton; }
    QPushButton* learnMoreButton() const { return m_learnMoreButton; }
    QLabel* errorLabel() const { return m_errorLabel; }

    void setShowsSetupNavigationControls(bool on) override;
    // The field's text in lower case with spaces and tabs trimmed from both ends.
    QString normalizedEmail() const;

    void viewWillAppear() override;
    void viewDidAppear() override;
    void showError(const Error& error);
    void resetControls();

signals:
    void continuePressed(const QString& email);
    void skipPressed();

private:
    void validateEmailField();

    QLineEdit* m_emailField;
    QPushButton* m_continueButton;
    QPushButton* m_skipButton;
    QPushButton* m_learnMoreButton;
    QLabel* m_errorLabel;
    QProgressBar* m_spinner;
};
