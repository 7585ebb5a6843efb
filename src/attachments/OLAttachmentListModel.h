#pragma once

#include "platform/datamodel/DMFileAttachment.h"

#include <QAbstractTableModel>
#include <QIcon>

class OLAttachmentViewDelegate;

// The arranged attachments of the shown entry, in order: the content of both the grid
// (column 0) and the list. Thumbnails appear when the data model announces them
// (OLAttachmentUpdatedThumbnail), without a reset.
class OLAttachmentListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, SizeColumn = 1, DateColumn = 2, ColumnCount = 3 };
    enum Role { AttachmentRole = Qt::UserRole + 1, ThumbnailStateRole };
    enum ThumbnailState { ThumbnailLoaded, ThumbnailLoading, ThumbnailUnavailable };

    // The column identifiers of the list.
    static QString columnIdentifier(int column);

    explicit OLAttachmentListModel(QObject* parent = nullptr);
    ~OLAttachmentListModel() override;

    void setAttachments(const QList<DMFileAttachmentPtr>& attachments);
    const QList<DMFileAttachmentPtr>& attachments() const { return m_attachments; }
    DMFileAttachmentPtr attachmentAt(int row) const;
    int rowOf(const DMFileAttachment* attachment) const;
    void insertAttachment(int row, const DMFileAttachmentPtr& attachment);
    void removeAttachmentAt(int row);

    // Names are editable only while the entry is edited.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setViewDelegate(OLAttachmentViewDelegate* delegate) { m_delegate = delegate; }

    // The shown thumbnail of an attachment, or the image for "loading" / "none to be had".
    static ThumbnailState thumbnailState(const DMFileAttachment& attachment);
    QIcon thumbnailFor(const DMFileAttachment& attachment) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void updatedThumbnailData(const void* attachment);
    void loadThumbnails();
    void watch(const DMFileAttachmentPtr& attachment);

    QList<DMFileAttachmentPtr> m_attachments;
    OLAttachmentViewDelegate* m_delegate = nullptr;
    bool m_editable = false;
    bool m_thumbnailLoadQueued = false;
};
