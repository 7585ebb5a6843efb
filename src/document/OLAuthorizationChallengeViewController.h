#pragma once

#include "controls/OLMaskToggleViewDelegate.h"

#include <QWidget>

#include <memory>

class MVKeychainItem;
class OLMaskToggleView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace Ui {
class AuthorizationChallenge;
}

// The content of the password sheet: an explanatory text, the password field, a spinner and
// an error line. A typed (or biometrically released) password is tested on a connection of its
// own to the database file; the sheet ends with 1 when it opens the database, with 0 on cancel.
class OLAuthorizationChallengeViewController : public QWidget, public OLMaskToggleViewDelegate {
    Q_OBJECT
public:
    explicit OLAuthorizationChallengeViewController(QWidget* parent = nullptr);
    ~OLAuthorizationChallengeViewController() override;

    QLabel* textPrompt() const;
    OLMaskToggleView* maskToggleView() const;
    QProgressBar* spinner() const;
    QLabel* errorLabel() const;
    QPushButton* submitButton() const;
    QPushButton* cancelButton() const;

    // The database file the password is tested against; the shared manager's when empty.
    QString databasePath() const { return m_databasePath; }
    void setDatabasePath(const QString& path) { m_databasePath = path; }

    bool isTesting() const { return m_testing; }

    // The sheet is on screen: offers the biometric prompt when the user turned it on, else
    // puts the focus into the password field.
    void viewDidAppear();

    void submitPassword();
    void cancelAuth();
    void maskViewReturnKeyPressed(QObject* sender) override;

signals:
    // 1: the password opened the database; 0: cancelled.
    void sheetShouldEnd(int returnCode);
    // A tested password was wrong (the error line is shown).
    void passwordRejected();

private:
    void submit(QString password);
    void testFinished(bool passed);
    void focusPasswordField();
    void showError(const class Error& error);
    void startBiometricPrompt();

    std::unique_ptr<Ui::AuthorizationChallenge> m_ui;
    std::unique_ptr<MVKeychainItem> m_keychainItem;
    QString m_databasePath;
    bool m_testing = false;
};
