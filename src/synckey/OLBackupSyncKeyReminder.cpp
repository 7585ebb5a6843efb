/*
 * Keeps one date in the user defaults, under a single key, as the time when the backup prompt
 * falls due. The short forms use the standard defaults and the current time and pass on to the
 * forms that take them as arguments, so the rule is written once.
 */
#include "synckey/OLBackupSyncKeyReminder.h"

#include "util/OLAppStateKeys.h"
#include "platform/foundation/UserDefaults.h"

QString OLBackupSyncKeyReminder::reminderDateKey() {
    return OLBackupSyncKeyReminderDateKey;
}

void OLBackupSyncKeyReminder::setupReminder() {
    setupReminder(UserDefaults::standard(), QDateTime::currentDateTime());
}

void OLBackupSyncKeyReminder::setupReminder(UserDefaults& defaults, const QDateTime& now) {
    // Days are added in local time, so the date moves by calendar days, not by 14 × 24 hours.
    const QDateTime due = now.toLocalTime().addDays(ReminderDelayDays);
    // An invalid starting time gives an invalid due date; the entry is then removed, so an older
    // reminder does not stay in force. A start on 1 March at 09:00 stores 15 March at 09:00.
    if (due.isValid())
        defaults.setValue(reminderDateKey(), due);
    else
        defaults.removeObject(reminderDateKey());
}

void OLBackupSyncKeyReminder::removeReminder() {
    removeReminder(UserDefaults::standard());
}

void OLBackupSyncKeyReminder::removeReminder(UserDefaults& defaults) {
    defaults.removeObject(reminderDateKey());
}

QDateTime OLBackupSyncKeyReminder::reminderDate(const UserDefaults& defaults) {
    // A missing entry, or one that does not convert to a date, comes out as an invalid QDateTime,
    // so callers test isValid().
    return defaults.value(reminderDateKey()).toDateTime();
}
