#pragma once

#include "platform/datamodel/DMCategory.h"
#include "platform/datamodel/DMEntry.h"

#include <QList>
#include <QMimeData>

// The pasteboard form of entries and categories: whole objects (fields with their labels,
// attachments with their bytes, a category with its entries) under a private MIME type.
// Keys and the stored/new state travel along, so a cut entry pasted elsewhere updates its
// own row while a copy is inserted as new. Meant for the in-process private pasteboard only.
class DMPasteboard {
public:
    static inline const QString EntriesMimeType = QStringLiteral("application/x-keyloft-entries");
    static inline const QString CategoriesMimeType = QStringLiteral("application/x-keyloft-categories");

    static QMimeData* mimeDataForEntries(const QList<DMEntryPtr>& entries);
    static QMimeData* mimeDataForCategories(const QList<DMCategoryPtr>& categories);
    static bool canReadEntries(const QMimeData* data);
    static bool canReadCategories(const QMimeData* data);
    // Empty when the data holds none (or is damaged).
    static QList<DMEntryPtr> readEntries(const QMimeData* data);
    static QList<DMCategoryPtr> readCategories(const QMimeData* data);

    static QByteArray encodeEntries(const QList<DMEntryPtr>& entries);
    static QList<DMEntryPtr> decodeEntries(const QByteArray& bytes);

private:
    static void writeState(QDataStream& out, const DataModel& record);
    static void readState(QDataStream& in, DataModel& record);
    static void writeEntry(QDataStream& out, DMEntry& entry);
    static DMEntryPtr readEntry(QDataStream& in);
};
