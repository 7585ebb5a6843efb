#pragma once

#include <QString>

class UserDefaults;

// The reminder to back up the sync key, due a fixed time after the first set-up.
class OLBackupSyncKeyReminder {
public:
    static QString reminderDateKey(); // "OLBackupSyncKeyReminderDateKey"
    static constexpr int ReminderDelayDays = 14;

    // Stores now + 14 days as the date from which the reminder is shown.
    static void setupReminder();
    static void setupReminder(UserDefaults& defaults);
};
