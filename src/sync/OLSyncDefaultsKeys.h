#pragma once

#include <QString>

// Keys of the sync set-up in UserDefaults::standard(): the chosen kind of sync and where it
// syncs to. Users' settings files hold these names: a renamed key loses the set-up.
inline const QString OLSyncTypePreferenceKey = QStringLiteral("OLSyncTypePreferenceKey");
inline const QString OLSyncLocalFolderBookmarkDataKey = QStringLiteral("OLSyncLocalFolderBookmarkDataKey");
inline const QString OLKeyloftCloudIsCurrentSyncTypeKey = QStringLiteral("OLKeyloftCloudIsCurrentSyncTypeKey");
inline const QString MVDropboxURLBookmarkData = QStringLiteral("MVDropboxURLBookmarkData");
inline const QString OLEnableSyncListenerOnStartUpKey = QStringLiteral("OLEnableSyncListenerOnStartUpKey");

// Rows of the database's `preferences` table that hold the account names of the linked Google
// Drive and Dropbox services (written and deleted by the document).
inline const QString OLGoogleDriveAccountNameKey = QStringLiteral("OLGoogleDriveAccountNameKey");
inline const QString OLDropboxAccountNameKey = QStringLiteral("OLDropboxAccountNameKey");
