/*
 * Keeps a file attached to an entry, with its description apart from its bytes. Lists of
 * attachments read only the descriptive columns; the file data and the thumbnail are fetched by
 * key when asked for. Two flags, m_dataChanged and m_thumbnailChanged, record which of the two was
 * replaced in memory, and writeRecord uses them to decide what to write to an existing row.
 * m_dataLoaded tells whether m_data holds the real content or was just never read.
 */
#include "platform/datamodel/DMFileAttachment.h"

#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DMSql.h"
#include "platform/foundation/NotificationCenter.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>

DMFileAttachment::DMFileAttachment(QObject* parent) : DataModel(parent) {}

// The display name and the file name start out the same; each can be changed alone afterwards.
DMFileAttachment::DMFileAttachment(const QString& name, const QByteArray& data, const QString& mimeType,
                                   QObject* parent)
    : DataModel(parent), m_name(name), m_filename(name) {
    setData(data, mimeType);
}

void DMFileAttachment::setName(const QString& name) {
    if (assign(m_name, name, QStringLiteral("name")))
        emit nameChanged(m_name);
}

void DMFileAttachment::setFilename(const QString& filename) {
    assign(m_filename, filename, QStringLiteral("filename"));
}

void DMFileAttachment::setIdx(int idx) {
    assign(m_idx, idx, QStringLiteral("idx"));
}

void DMFileAttachment::setEntry_id(const QString& entryKey) {
    assign(m_entryId, entryKey, QStringLiteral("entry_id"));
}

// Size and file type are derived here so that they always match the new bytes. Setting
// m_dataLoaded keeps a later loadBinaryData from replacing them with the stored ones.
void DMFileAttachment::setData(const QByteArray& data, const QString& mimeType) {
    m_data = data;
    m_size = data.size();
    m_mimeType = mimeType;
    m_fileType = fileTypeForMimeType(mimeType);
    m_dataLoaded = true;
    m_dataChanged = true;
    // Reports the change without passing the old or new bytes along.
    changed(QStringLiteral("data"), {}, {});
}

void DMFileAttachment::setThumbnailData(const QByteArray& thumbnail) {
    m_thumbnail = thumbnail;
    m_thumbnailChanged = true;
    m_attemptedThumbnail = true;
    changed(QStringLiteral("thumbnail"), {}, {});
}

QString DMFileAttachment::applyAttribute(const QString& attribute, const QVariant& value) {
    if (attribute == QLatin1String("name"))
        setName(value.toString());
    else if (attribute == QLatin1String("filename"))
        setFilename(value.toString());
    else if (attribute == QLatin1String("idx"))
        setIdx(value.toInt());
    else
        return {};
    return attribute;
}

// Does nothing for a new record, which has no row to read, or when the data is already in memory.
// The flag is set last, so if the query throws, the next call tries again.
void DMFileAttachment::loadBinaryData() {
    if (m_dataLoaded || isNewRecord())
        return;
    const QVariant data = DMSql::scalar(QStringLiteral("SELECT data FROM attachments WHERE id = ?;"), {key()});
    m_data = data.toByteArray();
    m_dataLoaded = true;
}

void DMFileAttachment::loadBinaryDataWithCompletion(std::function<void(bool loaded)> done) {
    // Runs on the database queue, off the attachment's own thread: the caller keeps the
    // attachment alive and reads its data only in `done`, so the queue is the only thread
    // touching it until then. One destroyed meanwhile reports "not loaded".
    QPointer<DMFileAttachment> self(this);
    DMSql::database()->inQueueAsync([self, done = std::move(done)](SealbaseManager*) {
        bool loaded = false;
        try {
            // Null once the attachment is destroyed; `loaded` then stays false.
            if (self) {
                self->loadBinaryData();
                loaded = true;
            }
        } catch (...) {
        }
        // Called after the try block, so a failed read is reported as false too, while an
        // exception thrown by `done` itself is not swallowed here.
        if (done)
            done(loaded);
    });
}

void DMFileAttachment::loadThumbnailData() {
    // Set even if no thumbnail turns up, so an attempt without a result can be told from none
    // made.
    m_attemptedThumbnail = true;
    if (!isNewRecord())
        m_thumbnail =
            DMSql::scalar(QStringLiteral("SELECT thumbnail FROM attachments WHERE id = ?;"), {key()}).toByteArray();
    // Posted in every case the query doesn't throw, also for a new record or an empty result.
    NotificationCenter::defaultCenter().post(OLAttachmentUpdatedThumbnail, this);
}

// Compares case-sensitively: "image/png" gives ImageFile, "text/plain" gives OtherFile.
int DMFileAttachment::fileTypeForMimeType(const QString& mimeType) {
    if (mimeType.startsWith(QStringLiteral("image/")))
        return ImageFile;
    if (mimeType == QLatin1String("application/pdf"))
        return PDFFile;
    return OtherFile;
}

QString DMFileAttachment::mimeTypeForFileName(const QString& fileName) {
    // MatchExtension goes by the name alone, so the file need not exist and is not opened.
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
}

bool DMFileAttachment::isFileURLSupportedType(const QUrl& url) {
    if (!url.isLocalFile())
        return false;
    // A local "scan.pdf" maps to application/pdf and is accepted; "notes.txt" maps to text/plain
    // and is refused.
    return fileTypeForMimeType(mimeTypeForFileName(QFileInfo(url.toLocalFile()).fileName())) != OtherFile;
}

// Leaves out data and thumbnail, so listing attachments doesn't pull their contents into memory.
// fromRow reads its values by these names.
QString DMFileAttachment::columnList() {
    return QStringLiteral("id, entry_id, name, filename, file_type, mime_type, size, idx, created_at, updated_at");
}

DMFileAttachmentPtr DMFileAttachment::fromRow(const QVariantMap& row) {
    auto a = DMFileAttachmentPtr::create();
    a->setKeyInternal(row.value(QStringLiteral("id")).toString());
    a->m_entryId = row.value(QStringLiteral("entry_id")).toString();
    a->m_name = row.value(QStringLiteral("name")).toString();
    a->m_filename = row.value(QStringLiteral("filename")).toString();
    a->m_fileType = row.value(QStringLiteral("file_type")).toInt();
    a->m_mimeType = row.value(QStringLiteral("mime_type")).toString();
    // Taken from the column because the bytes are not here to be measured.
    a->m_size = row.value(QStringLiteral("size")).toLongLong();
    a->m_idx = row.value(QStringLiteral("idx")).toInt();
    a->setStamps(row.value(QStringLiteral("created_at")).toString(),
                 row.value(QStringLiteral("updated_at")).toString());
    a->markStored();
    return a;
}

QList<DMFileAttachmentPtr> DMFileAttachment::attachmentsForEntry(const QString& entryKey) {
    QList<DMFileAttachmentPtr> list;
    const SqlRows rows = DMSql::rows(
        QStringLiteral("SELECT %1 FROM attachments WHERE entry_id = ? ORDER BY idx;").arg(columnList()), {entryKey});
    for (const SqlRow& row : rows)
        list << fromRow(row);
    return list;
}

DMFileAttachmentPtr DMFileAttachment::copy() {
    // Needed first: without it, an attachment that was only listed would be copied with empty
    // data. This is also why copy() is not const.
    loadBinaryData();
    auto a = DMFileAttachmentPtr::create(m_name, m_data, m_mimeType);
    // The constructor used the display name as file name, so the real one is put back.
    a->m_filename = m_filename;
    a->m_idx = m_idx;
    a->m_thumbnail = m_thumbnail;
    a->m_thumbnailChanged = !m_thumbnail.isEmpty();
    a->setDirty(true);
    return a;
}

void DMFileAttachment::writeRecord() {
    if (isNewRecord()) {
        DMSql::exec(QStringLiteral("INSERT INTO attachments (id, entry_id, name, filename, file_type, mime_type, "
                                   "size, idx, data, thumbnail, created_at, updated_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
                    {key(), m_entryId, m_name, m_filename, m_fileType, m_mimeType, m_size, m_idx, m_data,
                     m_thumbnail.isEmpty() ? QVariant() : QVariant(m_thumbnail), created_at(), updated_at()});
    } else {
        // created_at is left out, so an update keeps the stored creation time.
        DMSql::exec(QStringLiteral("UPDATE attachments SET entry_id = ?, name = ?, filename = ?, file_type = ?, "
                                   "mime_type = ?, size = ?, idx = ?, updated_at = ? WHERE id = ?;"),
                    {m_entryId, m_name, m_filename, m_fileType, m_mimeType, m_size, m_idx, updated_at(), key()});
        // Renaming or moving an attachment doesn't rewrite its contents, and one whose data was
        // never loaded doesn't overwrite the stored bytes with an empty array.
        if (m_dataChanged)
            DMSql::exec(QStringLiteral("UPDATE attachments SET data = ? WHERE id = ?;"), {m_data, key()});
        if (m_thumbnailChanged)
            DMSql::exec(QStringLiteral("UPDATE attachments SET thumbnail = ? WHERE id = ?;"), {m_thumbnail, key()});
    }
    // Cleared only after the statements: if one throws, the flags remain and the next save writes
    // the contents again.
    m_dataChanged = false;
    m_thumbnailChanged = false;
}
