#pragma once

#include <QDateTime>
#include <QString>

class UserDefaults;

// The reminder to back up the sync key: the moment from which the backup prompt is due, kept in
// the user defaults until the key is backed up or deleted.
class OLBackupSyncKeyReminder {
public:
    static QString reminderDateKey(); // OLBackupSyncKeyReminderDateKey
    static constexpr int ReminderDelayDays = 14;

    // Stores the moment 14 calendar days from now in local time (same wall-clock time, whatever
    // daylight-saving changes lie between), replacing an earlier date.
    static void setupReminder();
    static void setupReminder(UserDefaults& defaults, const QDateTime& now);
    static void removeReminder();
    static void removeReminder(UserDefaults& defaults);
    // The stored date, or an invalid one.
    static QDateTime reminderDate(const UserDefaults& defaults);
};
