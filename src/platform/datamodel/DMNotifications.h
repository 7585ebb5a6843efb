#pragma once

#include <QString>

// Notification names of the data model, posted through NotificationCenter::defaultCenter().

// The records changed (a save or a destroy); object: the record, or null for bulk changes.
inline const QString DataModelModifiedNotificationName = QStringLiteral("DataModelModifiedNotificationName");
// An attachment's thumbnail data was loaded; object: the attachment.
inline const QString OLAttachmentUpdatedThumbnail = QStringLiteral("OLAttachmentUpdatedThumbnail");
// Someone asks for the sync session to end.
inline const QString MVSessionShouldEndNotification = QStringLiteral("MVSessionShouldEndNotification");
// An entry's fields changed; user info holds copies of the entry before and after.
inline const QString OLEntryFieldsChangedNotification = QStringLiteral("OLEntryFieldsChangedNotification");
inline const QString OLEntryFieldsChangedOldEntryKey = QStringLiteral("OLEntryFieldsChangedOldEntryKey");
inline const QString OLEntryFieldsChangedNewEntryKey = QStringLiteral("OLEntryFieldsChangedNewEntryKey");
// The sync engine wrote the database outside the records.
inline const QString OLDatabaseMutatedOutsideOfModelNotification =
    QStringLiteral("OLDatabaseMutatedOutsideOfModelNotification");
// The labels changed (mode, merge, removal).
inline const QString OLTypesDidChangedNotification = QStringLiteral("OLTypesDidChangedNotification");

// File name of the staged autofill database beside orlith.db.
inline const QString DMStagedAutoFillWebsitesDbName = QStringLiteral("staged_autofill.db");
