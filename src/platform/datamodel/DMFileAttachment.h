#pragma once

#include "platform/datamodel/DataModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QSharedPointer>
#include <QUrl>

#include <functional>

class DMFileAttachment;
using DMFileAttachmentPtr = QSharedPointer<DMFileAttachment>;

// A file kept with an entry. Its bytes and thumbnail stay in the database until asked for.
class DMFileAttachment : public DataModel {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
public:
    enum FileType { ImageFile = 0, PDFFile = 1, OtherFile = 2 };

    explicit DMFileAttachment(QObject* parent = nullptr);
    DMFileAttachment(const QString& name, const QByteArray& data, const QString& mimeType, QObject* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString filename() const { return m_filename; }
    void setFilename(const QString& filename);
    QString mimeType() const { return m_mimeType; }
    int fileType() const { return m_fileType; }
    qint64 size() const { return m_size; }
    int idx() const { return m_idx; }
    void setIdx(int idx);
    QString entry_id() const { return m_entryId; }
    void setEntry_id(const QString& entryKey);
    QDateTime modifiedDate() const { return dateFromTimestamp(updated_at()); }

    // The bytes: empty until loadBinaryData (or set by the maker).
    QByteArray data() const { return m_data; }
    bool isDataLoaded() const { return m_dataLoaded; }
    void setData(const QByteArray& data, const QString& mimeType);
    void loadBinaryData();
    // Loads on the database's queue and calls `done` there (any thread).
    void loadBinaryDataWithCompletion(std::function<void(bool loaded)> done);

    QByteArray thumbnailData() const { return m_thumbnail; }
    void setThumbnailData(const QByteArray& thumbnail);
    bool attemptedToLoadThumbnailData() const { return m_attemptedThumbnail; }
    // Reads the stored thumbnail and posts OLAttachmentUpdatedThumbnail with this object.
    void loadThumbnailData();

    static int fileTypeForMimeType(const QString& mimeType);
    static QString mimeTypeForFileName(const QString& fileName);
    static bool isFileURLSupportedType(const QUrl& url);

    static QList<DMFileAttachmentPtr> attachmentsForEntry(const QString& entryKey);
    static DMFileAttachmentPtr fromRow(const QVariantMap& row);
    static QString columnList(); // without data and thumbnail
    DMFileAttachmentPtr copy();  // loads the bytes first

signals:
    void nameChanged(const QString& name);

protected:
    QString tableName() const override { return QStringLiteral("attachments"); }
    void writeRecord() override;
    QString applyAttribute(const QString& attribute, const QVariant& value) override;

private:
    friend class DMPasteboard;

    QString m_name;
    QString m_filename;
    QString m_mimeType;
    QString m_entryId;
    int m_fileType = OtherFile;
    qint64 m_size = 0;
    int m_idx = 0;
    QByteArray m_data;
    QByteArray m_thumbnail;
    bool m_dataLoaded = false;
    bool m_dataChanged = false;
    bool m_thumbnailChanged = false;
    bool m_attemptedThumbnail = false;
};
