#pragma once

#include "platform/foundation/Error.h"
#include "sync/account/KFAccountViewController.h"
#include "synckey/OLOnBoardThisDeviceNavigationContentViewController.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The welcome pane of the cloud account set-up: an e-mail address to sign in or create an
// account with, the sync key of a device that already syncs scanned in a sheet, or skip.
class KFWelcomeViewController : public QWidget, public KFAccountViewController, public KFSyncKeyDelegate {
    Q_OBJECT
public:
    explicit KFWelcomeViewController(QWidget* parent = nullptr);

    QLineEdit* emailField() const { return m_emailField; }
    QPushButton* continueButton() const { return m_continueButton; }
    QPushButton* skipButton() const override { return m_skipButton; }
    QPushButton* learnMoreButton() const { return m_learnMoreButton; }
    QPushButton* scanButton() const { return m_scanButton; }
    QPushButton* helpButton() const { return m_helpButton; }
    QLabel* errorLabel() const { return m_errorLabel; }

    void setShowsSetupNavigationControls(bool on) override;
    // The field's text in lower case with spaces and tabs trimmed from both ends.
    QString normalizedEmail() const;

    void viewWillAppear() override;
    void viewDidAppear() override;
    void showError(const Error& error);
    void resetControls();

    // The sheet of the import wizard's camera page over this pane's window; its key comes back
    // to collectedSyncKeyScanResult instead of being stored. Cancel or Escape ends it and leaves
    // the pane as it was.
    void presentSyncKeyScanning();
    // The sheet of the scan in progress (none once it has ended).
    QDialog* syncKeyScanWindow() const { return m_syncKeyScanWindow; }
    // Ends the sheet, then hands the key to the set-up through the tab controller.
    void collectedSyncKeyScanResult(const KFSyncKeyScanResult& result) override;

signals:
    void continuePressed(const QString& email);
    void skipPressed();

private:
    void validateEmailField();

    QLineEdit* m_emailField;
    QPushButton* m_continueButton;
    QPushButton* m_skipButton;
    QPushButton* m_learnMoreButton;
    QPushButton* m_scanButton;
    QPushButton* m_helpButton;
    QLabel* m_errorLabel;
    QProgressBar* m_spinner;
    QPointer<QDialog> m_syncKeyScanWindow;
};
