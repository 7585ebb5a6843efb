/*
 * Collects the size and row counts of an open database into one map, with a fresh query per count
 * on each call.
 */
#include "platform/datamodel/OrlithInfo.h"

#include "platform/sealbase/SealbaseManager.h"

QVariantMap OrlithInfo::dictionaryForManager(SealbaseManager* manager) {
    if (!manager || !manager->isOpen())
        return {};
    auto count = [manager](const QString& sql) { return manager->scalar(sql).toLongLong(); };
    // Entries of type 2 count as images, not as entries: 10 entries with 3 of type 2, plus 5
    // attachments of file_type 0, give 7 entries and 8 images.
    return {
        {OrlithInfoKeyDatabaseSize, manager->databaseSize()},
        {OrlithInfoKeyCategoryCount, count(QStringLiteral("SELECT COUNT(*) FROM categories;"))},
        {OrlithInfoKeyEntryCount, count(QStringLiteral("SELECT COUNT(*) FROM entries WHERE type <> 2;"))},
        {OrlithInfoKeyFieldCount, count(QStringLiteral("SELECT COUNT(*) FROM fields;"))},
        // Images: image entries and image attachments.
        {OrlithInfoKeyImageCount, count(QStringLiteral("SELECT (SELECT COUNT(*) FROM entries WHERE type = 2) + "
                                                       "(SELECT COUNT(*) FROM attachments WHERE file_type = 0);"))},
    };
}
