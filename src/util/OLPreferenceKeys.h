/*
 * Gives each stored preference one shared spelling, so that the code that writes a setting and the
 * code that reads it agree on the string.
 */
#pragma once

#include <QString>

// Keys of the settings the Preferences window shows, in UserDefaults::standard(). Users'
// settings files hold these names: a renamed key loses the choice stored under the old one.
inline const QString OLPreferenceLaunchAtLoginKey = QStringLiteral("OLPreferenceLaunchAtLoginKey");
// The value is a dictionary with the entries "keyCode" and "modifiers", not a single number or
// text.
inline const QString OLSidewickAgentHotKeyPreferenceKey = QStringLiteral("OLSidewickAgentHotKeyPreferenceKey");
inline const QString OLPreferenceNoteDataDetectionKey = QStringLiteral("OLPreferenceNoteDataDetectionKey");
inline const QString OLPreferenceUseFixedWidthFontKey = QStringLiteral("OLPreferenceUseFixedWidthFontKey");
inline const QString OLPreferenceFixedWidthFontNameKey = QStringLiteral("OLPreferenceFixedWidthFontNameKey");
inline const QString OLJournalSortPreferenceKey = QStringLiteral("OLJournalSortPreferenceKey");
inline const QString OLCustomizeLabelsSortKey = QStringLiteral("OLCustomizeLabelsSortKey");
inline const QString OLPreferenceDefaultFocusToSearchKey = QStringLiteral("OLPreferenceDefaultFocusToSearchKey");
// Neither the constant nor the stored string ends in "Key" here, unlike most of its neighbours;
// the string has to stay that way.
inline const QString OLPreferenceEnablePwnedDetection = QStringLiteral("OLPreferenceEnablePwnedDetection");
inline const QString OLPreferenceLockWithScreenKey = QStringLiteral("OLPreferenceLockWithScreenKey");
inline const QString OLPreferenceEnableBetaUpdatesKey = QStringLiteral("OLPreferenceEnableBetaUpdatesKey");
inline const QString OLAnonymousStatisticsPreference = QStringLiteral("OLAnonymousStatisticsPreference");
// Until the user chooses a folder, the registered default applies: Orlith/Backups in the
// application support folder.
inline const QString OLBackupPathPreferenceKey = QStringLiteral("OLBackupPathPreferenceKey");
