/*
 * Keeps two values in user defaults, a number of days and a moment, and works out from them
 * whether the typed password is due again. interval() turns the stored number into a usable one,
 * and both currentReminder() and isReminderDatePassed() build on it. updateReminderDate() writes
 * the moment from which the next check counts.
 */
#include "platform/corekeyloft/PasswordReminderManager.h"

#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>

PasswordReminderManager& PasswordReminderManager::shared() {
    static PasswordReminderManager manager;
    return manager;
}

PasswordReminderManager::PasswordReminderManager(UserDefaults* defaults) : m_defaults(defaults) {}

UserDefaults& PasswordReminderManager::defaults() const {
    return m_defaults ? *m_defaults : UserDefaults::standard();
}

QString PasswordReminderManager::intervalKey() {
    return QStringLiteral("MVPasswordReminderIntervalKey");
}

QString PasswordReminderManager::dateKey() {
    return QStringLiteral("MVPasswordReminderDateKey");
}

QList<PasswordReminder> PasswordReminderManager::passwordReminders() const {
    const auto tr = [](const char* text) { return QCoreApplication::translate("PasswordReminderManager", text); };
    return {
        {0, tr("Never")},        {7, tr("Every Week")},      {14, tr("Every 2 Weeks")},
        {30, tr("Every Month")}, {90, tr("Every 3 Months")},
    };
}

int PasswordReminderManager::interval() const {
    const QVariant stored = defaults().value(intervalKey());
    bool ok = false;
    const int days = stored.toInt(&ok);
    // A value that does not convert to a number, or a negative one, reads as DefaultInterval,
    // which is 0 and so turns the reminder off.
    return ok && days >= 0 ? days : DefaultInterval;
}

PasswordReminder PasswordReminderManager::currentReminder() const {
    const QList<PasswordReminder> reminders = passwordReminders();
    const int days = interval();
    for (const PasswordReminder& reminder : reminders)
        if (reminder.interval == days)
            return reminder;
    for (const PasswordReminder& reminder : reminders)
        if (reminder.interval == DefaultInterval)
            return reminder;
    return {};
}

void PasswordReminderManager::setInterval(int days) {
    if (days < 0)
        return;
    defaults().setInteger(intervalKey(), days);
}

bool PasswordReminderManager::isReminderDatePassed(const QDateTime& now) const {
    const int days = interval();
    const QDateTime last = defaults().value(dateKey()).toDateTime();
    if (days <= 0 || !last.isValid())
        return false;
    // Both moments are reduced to local dates, so the hour does not count: with 7 days, a typed
    // unlock late on the 1st is due from the start of the 8th.
    return last.toLocalTime().date().addDays(days) <= now.toLocalTime().date();
}

void PasswordReminderManager::updateReminderDate(const QDateTime& now) {
    // Kept in UTC, so the stored moment does not depend on the time zone.
    defaults().setValue(dateKey(), now.toUTC());
}
