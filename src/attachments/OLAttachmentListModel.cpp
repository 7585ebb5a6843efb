/*
 * Presents one ordered list of attachments as a table and turns changes made elsewhere into
 * dataChanged for the row concerned. Renames arrive through a connection made by watch, thumbnails
 * through a notification. Setting or inserting attachments queues loadThumbnails, whose results
 * come back by that notification. Edits from the views enter at setData and go to the view
 * delegate if there is one. The model shares ownership of the attachments but only borrows the
 * delegate.
 */
#include "attachments/OLAttachmentListModel.h"

#include "platform/datamodel/DMNotifications.h"
#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/NotificationCenter.h"
#include "attachments/OLAttachmentViewDelegate.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>
#include <QStyle>
#include <algorithm>

QString OLAttachmentListModel::columnIdentifier(int column) {
    switch (column) {
    case NameColumn:
        return QStringLiteral("attachmentNameColumn");
    case SizeColumn:
        return QStringLiteral("attachmentSizeColumn");
    case DateColumn:
        return QStringLiteral("attachmentDateColumn");
    default:
        return {};
    }
}

OLAttachmentListModel::OLAttachmentListModel(QObject* parent) : QAbstractTableModel(parent) {
    // Posts from other threads arrive on the main thread.
    NotificationCenter::defaultCenter().addObserver(OLAttachmentUpdatedThumbnail, nullptr, this,
                                                    [this](const Notification& n) { updatedThumbnailData(n.object); });
}

OLAttachmentListModel::~OLAttachmentListModel() = default;

void OLAttachmentListModel::setAttachments(const QList<DMFileAttachmentPtr>& attachments) {
    beginResetModel();
    // Old connections go first; an attachment that is in both lists would otherwise be connected
    // twice and report a rename twice.
    for (const DMFileAttachmentPtr& old : std::as_const(m_attachments))
        disconnect(old.data(), nullptr, this, nullptr);
    m_attachments = attachments;
    for (const DMFileAttachmentPtr& attachment : std::as_const(m_attachments))
        watch(attachment);
    endResetModel();
    loadThumbnails();
}

// Out-of-range rows give a null pointer. data and setData rely on this for invalid indexes, whose
// row is -1.
DMFileAttachmentPtr OLAttachmentListModel::attachmentAt(int row) const {
    return row >= 0 && row < m_attachments.size() ? m_attachments.at(row) : DMFileAttachmentPtr();
}

// Compares addresses and never dereferences the argument, and returns the first match if an
// attachment is listed twice.
int OLAttachmentListModel::rowOf(const DMFileAttachment* attachment) const {
    for (int row = 0; row < m_attachments.size(); ++row)
        if (m_attachments.at(row).data() == attachment)
            return row;
    return -1;
}

void OLAttachmentListModel::insertAttachment(int row, const DMFileAttachmentPtr& attachment) {
    // Clamped before the views are told, so that they hear the row really used: with three
    // attachments, 10 becomes 3 and -1 becomes 0.
    row = std::clamp(row, 0, int(m_attachments.size()));
    beginInsertRows({}, row, row);
    m_attachments.insert(row, attachment);
    watch(attachment);
    endInsertRows();
    loadThumbnails();
}

void OLAttachmentListModel::removeAttachmentAt(int row) {
    if (row < 0 || row >= m_attachments.size())
        return;
    beginRemoveRows({}, row, row);
    // The local copy keeps the attachment alive until its connections have been cut.
    const DMFileAttachmentPtr removed = m_attachments.takeAt(row);
    // disconnect cuts all connections from this attachment to the model, so it waits until no
    // other row shows the same one.
    if (rowOf(removed.data()) < 0)
        disconnect(removed.data(), nullptr, this, nullptr);
    endRemoveRows();
}

void OLAttachmentListModel::watch(const DMFileAttachmentPtr& attachment) {
    // A raw pointer, because a shared one held by a connection of the attachment itself would keep
    // the attachment alive. The row is looked up when the signal comes, since insertions and
    // removals shift it.
    const DMFileAttachment* watched = attachment.data();
    connect(attachment.data(), &DMFileAttachment::nameChanged, this, [this, watched]() {
        const int row = rowOf(watched);
        if (row >= 0)
            emit dataChanged(index(row, NameColumn), index(row, NameColumn));
    });
}

void OLAttachmentListModel::setEditable(bool editable) {
    if (m_editable == editable)
        return;
    m_editable = editable;
    // The flags of the whole name column have changed, so the views are told to read it again. An
    // empty list is left out because its last row would be -1.
    if (!m_attachments.isEmpty())
        emit dataChanged(index(0, NameColumn), index(int(m_attachments.size()) - 1, NameColumn));
}

OLAttachmentListModel::ThumbnailState OLAttachmentListModel::thumbnailState(const DMFileAttachment& attachment) {
    // Data decides first, then the attempt: no data and no attempt means loading, no data after an
    // attempt means unavailable.
    if (!attachment.thumbnailData().isEmpty())
        return ThumbnailLoaded;
    return attachment.attemptedToLoadThumbnailData() ? ThumbnailUnavailable : ThumbnailLoading;
}

QIcon OLAttachmentListModel::thumbnailFor(const DMFileAttachment& attachment) const {
    switch (thumbnailState(attachment)) {
    case ThumbnailLoaded: {
        QPixmap pixmap;
        // The loaded state says only that there are bytes. If they cannot be decoded, the document
        // icon is shown.
        if (pixmap.loadFromData(attachment.thumbnailData()))
            return QIcon(pixmap);
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    case ThumbnailUnavailable: // "GenericDocumentIcon"
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    case ThumbnailLoading: // "ImageLoading"
        break;
    }
    return QApplication::style()->standardIcon(QStyle::SP_BrowserReload);
}

void OLAttachmentListModel::loadThumbnails() {
    // Several calls before the event loop turns share one pass: ten insertions in a row queue a
    // single load.
    if (m_thumbnailLoadQueued)
        return;
    m_thumbnailLoadQueued = true;
    // After the views have shown the "loading" image.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before the loop, so attachments added while it runs can queue another pass.
            m_thumbnailLoadQueued = false;
            // Loading can set off notifications whose handlers change m_attachments; the copy
            // keeps the iteration valid.
            const QList<DMFileAttachmentPtr> attachments = m_attachments;
            for (const DMFileAttachmentPtr& attachment : attachments) {
                // Attachments already tried are passed over, so running again after an insertion
                // does not load them twice.
                if (attachment->attemptedToLoadThumbnailData())
                    continue;
                // One attachment that fails must not keep the rest from loading, and an exception
                // must not escape into Qt's event loop.
                try {
                    attachment->loadThumbnailData();
                } catch (const DataModelException& error) {
                    qCWarning(lcAttachments) << "Loading a thumbnail failed:" << error.what();
                }
            }
        },
        Qt::QueuedConnection);
}

// The notification may concern an attachment that is not listed here; rowOf then gives -1 and
// nothing is emitted. Naming the roles spares the views a refresh of the text.
void OLAttachmentListModel::updatedThumbnailData(const void* attachment) {
    const int row = rowOf(static_cast<const DMFileAttachment*>(attachment));
    if (row >= 0)
        emit dataChanged(index(row, NameColumn), index(row, NameColumn), {Qt::DecorationRole, ThumbnailStateRole});
}

int OLAttachmentListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: Qt asks with a valid parent for the children of a cell, and there are
    // none.
    return parent.isValid() ? 0 : int(m_attachments.size());
}

int OLAttachmentListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant OLAttachmentListModel::data(const QModelIndex& index, int role) const {
    const DMFileAttachmentPtr attachment = attachmentAt(index.row());
    if (!attachment)
        return {};
    // Answered before the column is looked at, so any cell of a row leads to its attachment.
    if (role == AttachmentRole)
        return QVariant::fromValue(attachment);
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return attachment->name();
        if (role == Qt::DecorationRole)
            return thumbnailFor(*attachment);
        if (role == ThumbnailStateRole)
            return int(thumbnailState(*attachment));
        break;
    case SizeColumn:
        if (role == Qt::DisplayRole)
            return QLocale().formattedDataSize(attachment->size());
        break;
    case DateColumn:
        // Shown in the user's own time zone and short format.
        if (role == Qt::DisplayRole)
            return QLocale().toString(attachment->modifiedDate().toLocalTime(), QLocale::ShortFormat);
        break;
    default:
        break;
    }
    return {};
}

bool OLAttachmentListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const DMFileAttachmentPtr attachment = attachmentAt(index.row());
    // Editing is checked here as well as in flags, because setData can be called without going
    // through an editor.
    if (!attachment || index.column() != NameColumn || role != Qt::EditRole || !m_editable)
        return false;
    const QString newName = value.toString();
    const QString oldName = attachment->name();
    // An empty name is never taken: the field puts the old text back.
    if (newName.isEmpty() || newName == oldName)
        return false;
    // With a delegate the model leaves the renaming to it and passes both names, the old one read
    // before anything changes. Without one it sets the name directly.
    if (m_delegate)
        m_delegate->attachmentNameDidEndEditing(attachment, oldName, newName);
    else
        attachment->setName(newName);
    // The views read the name back from the attachment, so they show what it holds after the
    // delegate has run.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags OLAttachmentListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == NameColumn && m_editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant OLAttachmentListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return tr("Name");
    case SizeColumn:
        return tr("Size");
    case DateColumn:
        return tr("Date Modified");
    default:
        return {};
    }
}
