#pragma once

#include <QString>

// Keys of what the application records about itself between launches, in
// UserDefaults::standard(): versions seen, prompts shown and when to show them again.
// Users' settings files hold these names: a renamed key forgets what was recorded.
inline const QString OLSetupVersionKey = QStringLiteral("OLSetupVersionKey");
inline const QString OLAgentVersionNumberKey = QStringLiteral("OLAgentVersionNumberKey");
inline const QString OLLastHighlightBuildNumberKey = QStringLiteral("OLLastHighlightBuildNumberKey");
inline const QString OLKeyloftCloudUpgradePromptKey = QStringLiteral("OLKeyloftCloudUpgradePromptKey");
inline const QString OLKeyloftCloudUpgradeRemindMeLaterDateKey =
    QStringLiteral("OLKeyloftCloudUpgradeRemindMeLaterDateKey");
inline const QString OLBackupSyncKeyReminderDateKey = QStringLiteral("OLBackupSyncKeyReminderDateKey");
inline const QString OLDeletedLegacyRollbackDatabase = QStringLiteral("OLDeletedLegacyRollbackDatabase");
inline const QString OLPreferenceIDFixKey = QStringLiteral("OLPreferenceIDFixKey");
inline const QString OLAnonymousStatisticsGUIDKey = QStringLiteral("OLAnonymousStatisticsGUIDKey");
