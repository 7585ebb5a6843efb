#pragma once

#include "platform/foundation/Error.h"
#include "controls/OLMaskToggleViewDelegate.h"
#include "document/OLLoginView.h"
#include "document/OLViewHolder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class EditWindowController;
class MVKeychainItem;
class OLDocument;
class OLMaskToggleView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The unlock screen of the main window: the master password with its mask toggle, the
// biometric unlock and its automatic offer, and the database open on a worker thread.
class OLLoginViewController : public QObject, public OLMaskToggleViewDelegate {
    Q_OBJECT
public:
    OLLoginViewController(OLDocument* document, EditWindowController* windowController, QObject* parent = nullptr);
    ~OLLoginViewController() override;

    OLLoginView* loginView() const { return m_loginView; }
    OLMaskToggleView* passwordView() const { return m_passwordView; }
    QLineEdit* activeMasterPasswordField() const;
    QPushButton* loginButton() const { return m_loginButton; }
    QProgressBar* loginSpinner() const { return m_loginSpinner; }
    QLabel* loginErrorLabel() const { return m_loginErrorLabel; }
    QPushButton* biometryLoginButton() const { return m_biometryLoginButton; }
    QLabel* biometryUnavailableLabel() const { return m_biometryUnavailableLabel; }
    QToolButton* loginOptionsPopupButton() const { return m_loginOptionsPopupButton; }
    QLabel* loginPasswordReminderLabel() const { return m_loginPasswordReminderLabel; }

    bool loggingIn() const { return m_loggingIn; }
    bool alreadyPromptedForTouchID() const { return m_alreadyPromptedForTouchID; }
    bool isManualEntry() const { return m_isManualEntry; }
    bool loginIsRequestingManualEntry() const { return m_loginIsRequestingManualEntry; }

    // The password reminder of the session framework: whether the typed password is due, and
    // the call that records a typed unlock. Without them the reminder is never due.
    void setPasswordReminder(std::function<bool()> isReminderDatePassed, std::function<void()> updateReminderDate);

    // Actions of the screen.
    void login();
    void biometricLoginPrompt();
    void toggleLoginOptions();
    // The options button shows only when its menu has something to offer.
    void updateLoginOptionsVisibility();
    // The main window became the active window: the biometric offer.
    void windowDidBecomeMain();

    void focusOnLoginViewPasswordField();
    void displayBiometryLoginButtonIfEnabled();
    void displayBiometryError(const Error& error);
    void clearBiometryError();

    void maskViewReturnKeyPressed(QObject* sender) override;
    // Watches the main window's activation.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // An unlock attempt ended (the screen is usable again or the content shows).
    void loginFinished(bool success);

private:
    void buildView();
    void offerBiometricPrompt(bool enabled, bool available, bool autoPrompt);
    void presentBiometricPrompt();
    void loginWithPassword(QString password);
    void loginFailed();
    void loginSucceeded();
    void setControlsEnabled(bool enabled);
    void showError(const Error& error) const;
    void clearPasswordFields();

    OLDocument* m_document;
    EditWindowController* m_windowController;
    // Handed to the main window, which takes it over.
    OLViewHolder<OLLoginView> m_loginView;
    OLMaskToggleView* m_passwordView = nullptr;
    QPushButton* m_loginButton = nullptr;
    QProgressBar* m_loginSpinner = nullptr;
    QLabel* m_loginErrorLabel = nullptr;
    QPushButton* m_biometryLoginButton = nullptr;
    QLabel* m_biometryUnavailableLabel = nullptr;
    QToolButton* m_loginOptionsPopupButton = nullptr;
    QLabel* m_loginPasswordReminderLabel = nullptr;
    std::unique_ptr<MVKeychainItem> m_keychainItem;
    std::function<bool()> m_isReminderDatePassed;
    std::function<void()> m_updateReminderDate;

    bool m_loggingIn = false;
    bool m_alreadyPromptedForTouchID = false;
    bool m_isManualEntry = true;
    bool m_loginIsRequestingManualEntry = false;
};
