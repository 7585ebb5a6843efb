#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class UserDefaults;

// One choice of how often the master password must be typed instead of using biometric
// unlock. `interval` is in days; 0 never asks.
struct PasswordReminder {
    int interval = 0;
    QString title;
    bool operator==(const PasswordReminder& other) const { return interval == other.interval; }
};

// The master-password reminder: every `interval` days the unlock screen asks for the typed
// password once. The interval and the date of the last typed unlock live in user defaults.
class PasswordReminderManager {
public:
    static PasswordReminderManager& shared();
    explicit PasswordReminderManager(UserDefaults* defaults = nullptr);

    static QString intervalKey(); // "MVPasswordReminderIntervalKey", days
    static QString dateKey();     // "MVPasswordReminderDateKey", the last typed unlock
    static constexpr int DefaultInterval = 0;

    // The choices, shortest first ("Never" first).
    QList<PasswordReminder> passwordReminders() const;
    // The choice matching the stored interval; the default when it matches none.
    PasswordReminder currentReminder() const;
    int interval() const;
    // Stores the interval in days; a negative one is refused.
    void setInterval(int days);

    // Due when an interval is set and `now` is at least that many calendar days after the
    // last typed unlock. Never due before a first typed unlock was recorded.
    bool isReminderDatePassed(const QDateTime& now = QDateTime::currentDateTime()) const;
    // Records a typed unlock at `now`.
    void updateReminderDate(const QDateTime& now = QDateTime::currentDateTime());

private:
    UserDefaults& defaults() const;
    UserDefaults* m_defaults;
};
