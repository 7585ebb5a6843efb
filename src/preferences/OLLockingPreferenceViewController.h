#pragma once

#include "preferences/OLPreferenceViewController.h"
#include "platform/corekeyloft/PasswordReminderManager.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class Error;
class MVKeychainItem;
class QCheckBox;
class QComboBox;
class QPushButton;
class UserDefaults;

// The Locking pane: auto-lock on or off and its idle interval (saved into the open
// database), the master-password reminder, and fingerprint login with the master password
// kept in the keyring item. The password can be read back from that item after a
// fingerprint check; it is then shown in one alert only, and wiped from it when the pane is
// hidden or the application locks.
class OLLockingPreferenceViewController : public OLPreferenceViewController {
    Q_OBJECT
public:
    explicit OLLockingPreferenceViewController(QWidget* parent = nullptr, UserDefaults* defaults = nullptr,
                                               PasswordReminderManager* reminders = nullptr);
    ~OLLockingPreferenceViewController() override;

    static QString timerIntervalsResource(); // ":/preferences/OLAutolockTimerIntervals.plist"

    QCheckBox* enableAutolockButton() const { return m_enableAutolockButton; }
    QComboBox* timerIntervalButton() const { return m_timerIntervalButton; }
    QComboBox* reminderIntervalButton() const { return m_reminderIntervalButton; }
    QCheckBox* touchIDPreferenceButton() const { return m_touchIDPreferenceButton; }
    QPushButton* retrievePasswordButton() const { return m_retrievePasswordButton; }

    QVariantList timerIntervals() const { return m_timerIntervals; }
    // The selected entry of timerIntervals(), empty when none is.
    QVariantMap selectedTimerInterval() const;
    QList<PasswordReminder> passwordReminders() const { return m_passwordReminders; }
    PasswordReminder selectedPasswordReminder() const { return m_selectedPasswordReminder; }
    int biometryType() const { return m_biometryType; }
    // The alert that shows a retrieved password, while it is open.
    QMessageBox* retrievedPasswordAlert() const { return m_retrievedPasswordAlert; }

    void toggleAutolock();
    void changeTimerInterval(int index);
    void changePasswordReminder(int index);
    void toggleTouchIDPreference();
    void retrievePassword();
    // Closes the retrieved-password alert and wipes the password from it.
    void wipeRetrievedPassword();

protected:
    void viewWillAppear() override;
    void viewDidDisappear() override;

private:
    void setupTimerIntervals();
    void setupReminderIntervals();
    void selectTimerInterval(float seconds);
    void postSettingsAction(int action) const;
    void addLoginPassword(std::shared_ptr<MVKeychainItem> item);
    void finishAddingLoginPassword(bool added, int lastStatus);
    void showRetrievedPassword(QString password);
    void presentError(const Error& error);

    UserDefaults& m_defaults;
    PasswordReminderManager& m_reminders;
    QCheckBox* m_enableAutolockButton = nullptr;
    QComboBox* m_timerIntervalButton = nullptr;
    QVariantList m_timerIntervals;
    QList<PasswordReminder> m_passwordReminders;
    PasswordReminder m_selectedPasswordReminder;
    QCheckBox* m_touchIDPreferenceButton = nullptr;
    QPushButton* m_retrievePasswordButton = nullptr;
    int m_biometryType = 0;
    QComboBox* m_reminderIntervalButton = nullptr;
    QPointer<QMessageBox> m_retrievedPasswordAlert;
    QString m_retrievedPassword;
};
