#pragma once

#include "document/OLSheetController.h"

#include <QString>

#include <atomic>

class MVSession;
class OLPasswordResetControllerDelegate;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SealbaseManager;

// The change-password sheet: checks the current password against the open database's, the
// new one and its confirmation, waits for a running session to end, then re-encrypts the
// database under the new password on a worker thread and replaces the fingerprint unlock's
// keyring item when that is on.
class OLPasswordResetController : public OLSheetController {
    Q_OBJECT
public:
    explicit OLPasswordResetController(QObject* parent = nullptr);
    ~OLPasswordResetController() override;

    QLineEdit* oldPasswordField() const { return m_oldPasswordField; }
    QLineEdit* changePasswordField() const { return m_changePasswordField; }
    QLineEdit* verifyPasswordField() const { return m_verifyPasswordField; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* submitButton() const { return m_submitButton; }
    QLabel* authenticationErrorLabel() const { return m_authenticationErrorLabel; }
    QLabel* blankErrorLabel() const { return m_blankErrorLabel; }
    QLabel* confirmationErrorLabel() const { return m_confirmationErrorLabel; }
    QLabel* lengthErrorLabel() const { return m_lengthErrorLabel; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }

    SealbaseManager* sealbaseManager() const { return m_sealbaseManager; }
    void setSealbaseManager(SealbaseManager* manager) { m_sealbaseManager = manager; }
    OLPasswordResetControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(OLPasswordResetControllerDelegate* delegate) { m_delegate = delegate; }
    // The session the change waits for; the shared one unless set.
    void setSession(MVSession* session) { m_session = session; }

    bool isRekeyUnderway() const { return m_rekeyUnderway; }

    void resetFields();
    // The submit button.
    void changePassword();
    void cancel();
    // A password chosen in the generator panel.
    void acceptSuggestion(const QString& suggestion);

signals:
    // A change that passed the checks ended: the database took the new password, or not.
    void passwordChangeFinished(bool success);

protected:
    void buildContent(QDialog* sheet) override;

private:
    void setButtonsEnabled(bool enabled);
    void refuseNewPassword(QLabel* label);
    bool meetsPasswordRequirements(const QString& password) const;
    void startChange();
    void rekeyDidFinish(bool success, QString newPassword);
    void continueAfterKeychain();
    void finishedPasswordReset();

    QLineEdit* m_oldPasswordField = nullptr;
    QLineEdit* m_changePasswordField = nullptr;
    QLineEdit* m_verifyPasswordField = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_submitButton = nullptr;
    QLabel* m_authenticationErrorLabel = nullptr;
    QLabel* m_blankErrorLabel = nullptr;
    QLabel* m_confirmationErrorLabel = nullptr;
    QLabel* m_lengthErrorLabel = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    SealbaseManager* m_sealbaseManager = nullptr;
    OLPasswordResetControllerDelegate* m_delegate = nullptr;
    MVSession* m_session = nullptr;
    std::atomic<bool> m_rekeyUnderway{false};
};
