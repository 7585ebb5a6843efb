#include "OLBackupSyncKeyReminder.h"

#include "UserDefaults.h"

#include <QDateTime>

QString OLBackupSyncKeyReminder::reminderDateKey() {
    return QStringLiteral("OLBackupSyncKeyReminderDateKey");
}

void OLBackupSyncKeyReminder::setupReminder() {
    setupReminder(UserDefaults::standard());
}

void OLBackupSyncKeyReminder::setupReminder(UserDefaults& defaults) {
    defaults.setValue(reminderDateKey(), QDateTime::currentDateTimeUtc().addDays(ReminderDelayDays));
}
