/*
 * Serialises entries and categories to a binary stream and rebuilds them from it. A block begins
 * with a magic number, a format number and a count; each entry, field, attachment and category in
 * it starts with its key, stamps and state flags, followed by its own members. The write and read
 * functions mirror one another value by value, so a change to one needs the same change to the
 * other, and a new kFormat so that bytes in the old layout are refused. A category carries its
 * entries as a complete nested block made by encodeEntries.
 */
#include "platform/datamodel/DMPasteboard.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 kMagic = 0x4b4c5243; // "KLRC"
constexpr quint16 kFormat = 1;

QDataStream& prepare(QDataStream& stream) {
    // How Qt types are encoded depends on the stream version, so writer and reader must both pass
    // through here before the first value.
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

bool readHeader(QDataStream& in, quint32& count) {
    quint32 magic = 0;
    quint16 format = 0;
    in >> magic >> format >> count;
    // An empty or short array leaves the stream status at ReadPastEnd and fails here. Another
    // format number fails too, as there is no conversion between formats.
    return in.status() == QDataStream::Ok && magic == kMagic && format == kFormat;
}
} // namespace

void DMPasteboard::writeState(QDataStream& out, const DataModel& record) {
    out << record.key() << record.created_at() << record.updated_at() << record.isNewRecord() << record.isDirty();
}

// Assigns the members directly, so the new and dirty flags end up as they were when written.
void DMPasteboard::readState(QDataStream& in, DataModel& record) {
    QString key, created, updated;
    bool isNew = true, dirty = false;
    in >> key >> created >> updated >> isNew >> dirty;
    record.m_key = key;
    record.m_createdAt = created;
    record.m_updatedAt = updated;
    record.m_newRecord = isNew;
    record.m_dirty = dirty;
}

void DMPasteboard::writeEntry(QDataStream& out, DMEntry& entry) {
    // Encoding can change the given entry, because what it has not loaded yet is loaded into it
    // first.
    if (!entry.loadedAssociations())
        entry.loadAssociations();
    writeState(out, entry);
    out << qint32(entry.m_type) << entry.m_name << entry.m_categoryId << entry.m_favorite << entry.m_image
        << entry.m_touchedAt;
    out << quint32(entry.m_fields.size());
    for (const DMFieldPtr& field : std::as_const(entry.m_fields)) {
        writeState(out, *field);
        // The trailing bool tells the reader whether a label follows; without it, a field with no
        // label would be misread from the next value on.
        out << field->m_value << field->m_typeId << qint32(field->m_idx) << bool(field->m_type);
        if (field->m_type) {
            const DMType& t = *field->m_type;
            out << t.key() << t.name() << qint32(t.mode()) << t.isMasked() << t.created_at() << t.updated_at();
        }
    }
    out << quint32(entry.m_attachments.size());
    for (const DMFileAttachmentPtr& a : std::as_const(entry.m_attachments)) {
        // readEntry marks the bytes as loaded, so without this call an attachment not yet loaded
        // would arrive as an empty file that claims to be complete.
        a->loadBinaryData();
        writeState(out, *a);
        out << a->m_name << a->m_filename << a->m_mimeType << qint32(a->m_fileType) << qint64(a->m_size)
            << qint32(a->m_idx) << a->m_data << a->m_thumbnail << a->m_dataChanged << a->m_thumbnailChanged;
    }
}

// After a failed read this still returns a partly filled entry, so the caller must check the
// stream status, as decodeEntries does.
DMEntryPtr DMPasteboard::readEntry(QDataStream& in) {
    auto entry = DMEntryPtr::create();
    readState(in, *entry);
    qint32 type = 0;
    in >> type >> entry->m_name >> entry->m_categoryId >> entry->m_favorite >> entry->m_image >> entry->m_touchedAt;
    entry->m_type = type;
    quint32 fieldCount = 0;
    in >> fieldCount;
    // Testing the status on each round stops a damaged count from running on: if it claims
    // 4000000000 fields but the bytes end after 2, the loop stops after the third attempt.
    for (quint32 i = 0; i < fieldCount && in.status() == QDataStream::Ok; ++i) {
        auto field = DMFieldPtr::create();
        readState(in, *field);
        qint32 idx = 0;
        bool hasType = false;
        in >> field->m_value >> field->m_typeId >> idx >> hasType;
        field->m_idx = idx;
        if (hasType) {
            // DMType::fromRow takes a database row, so the label is rebuilt under column names,
            // with the masked flag as 1 or 0.
            QVariantMap row;
            QString key, name, created, updated;
            qint32 mode = 0;
            bool masked = false;
            in >> key >> name >> mode >> masked >> created >> updated;
            row.insert(QStringLiteral("id"), key);
            row.insert(QStringLiteral("name"), name);
            row.insert(QStringLiteral("mode"), mode);
            row.insert(QStringLiteral("is_masked"), masked ? 1 : 0);
            row.insert(QStringLiteral("created_at"), created);
            row.insert(QStringLiteral("updated_at"), updated);
            field->m_type = DMType::fromRow(row);
            field->m_displayedMasked = masked;
        }
        entry->m_fields << field;
        entry->adoptField(field);
    }
    quint32 attachmentCount = 0;
    in >> attachmentCount;
    for (quint32 i = 0; i < attachmentCount && in.status() == QDataStream::Ok; ++i) {
        auto a = DMFileAttachmentPtr::create();
        readState(in, *a);
        qint32 fileType = 0, idx = 0;
        qint64 size = 0;
        in >> a->m_name >> a->m_filename >> a->m_mimeType >> fileType >> size >> idx >> a->m_data >> a->m_thumbnail >>
            a->m_dataChanged >> a->m_thumbnailChanged;
        a->m_fileType = fileType;
        a->m_size = size;
        a->m_idx = idx;
        // The stream does not repeat the entry's key for attachments; it is known here because
        // readState ran on the entry first.
        a->m_entryId = entry->key();
        a->m_dataLoaded = true;
        // Only a thumbnail that came along counts as an attempt; with none, the flag stays false.
        a->m_attemptedThumbnail = !a->m_thumbnail.isEmpty();
        entry->m_attachments << a;
    }
    entry->m_hasAttachments = !entry->m_attachments.isEmpty();
    // Keeps writeEntry from calling loadAssociations when this entry is encoded again.
    entry->m_loadedAssociations = true;
    return entry;
}

QByteArray DMPasteboard::encodeEntries(const QList<DMEntryPtr>& entries) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out) << kMagic << kFormat << quint32(entries.size());
    for (const DMEntryPtr& entry : entries)
        writeEntry(out, *entry);
    return bytes;
}

QList<DMEntryPtr> DMPasteboard::decodeEntries(const QByteArray& bytes) {
    QDataStream in(bytes);
    prepare(in);
    quint32 count = 0;
    if (!readHeader(in, count))
        return {};
    QList<DMEntryPtr> entries;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
        entries << readEntry(in);
    // All or nothing: if the last of three entries is cut short, the first two are dropped as
    // well.
    return in.status() == QDataStream::Ok ? entries : QList<DMEntryPtr>{};
}

QMimeData* DMPasteboard::mimeDataForEntries(const QList<DMEntryPtr>& entries) {
    // Has no parent, so it belongs to the caller.
    auto* data = new QMimeData;
    data->setData(EntriesMimeType, encodeEntries(entries));
    return data;
}

QMimeData* DMPasteboard::mimeDataForCategories(const QList<DMCategoryPtr>& categories) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    prepare(out) << kMagic << kFormat << quint32(categories.size());
    for (const DMCategoryPtr& category : categories) {
        if (!category->loadedAssociations())
            category->loadAssociations();
        writeState(out, *category);
        // The nested block is one byte array stored with its length, so readCategories can take it
        // out whole and give it to decodeEntries, which expects a header of its own.
        out << category->m_name << category->m_image << encodeEntries(category->m_entries);
    }
    auto* data = new QMimeData;
    data->setData(CategoriesMimeType, bytes);
    return data;
}

bool DMPasteboard::canReadEntries(const QMimeData* data) {
    // The null test lets readEntries be called without data; it then returns an empty list.
    return data && data->hasFormat(EntriesMimeType);
}

bool DMPasteboard::canReadCategories(const QMimeData* data) {
    return data && data->hasFormat(CategoriesMimeType);
}

QList<DMEntryPtr> DMPasteboard::readEntries(const QMimeData* data) {
    return canReadEntries(data) ? decodeEntries(data->data(EntriesMimeType)) : QList<DMEntryPtr>{};
}

QList<DMCategoryPtr> DMPasteboard::readCategories(const QMimeData* data) {
    if (!canReadCategories(data))
        return {};
    QDataStream in(data->data(CategoriesMimeType));
    prepare(in);
    quint32 count = 0;
    if (!readHeader(in, count))
        return {};
    QList<DMCategoryPtr> categories;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        auto category = DMCategoryPtr::create();
        readState(in, *category);
        QByteArray entries;
        in >> category->m_name >> category->m_image >> entries;
        category->m_entries = decodeEntries(entries);
        // Set for a category without entries too, so mimeDataForCategories does not try to load
        // them.
        category->m_loadedAssociations = true;
        categories << category;
    }
    return in.status() == QDataStream::Ok ? categories : QList<DMCategoryPtr>{};
}
