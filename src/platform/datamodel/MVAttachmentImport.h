#pragma once

#include "platform/datamodel/DMFileAttachment.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

class MVAttachmentImport;
using MVAttachmentImportPtr = QSharedPointer<MVAttachmentImport>;

// One file on its way to becoming an attachment: its name as the user sees it, its bytes and
// media type. Made from a chosen or dropped file, or from bytes (a paste). Files larger than
// the attachment limit can be compressed (images only) before they are added.
class MVAttachmentImport {
public:
    MVAttachmentImport(const QString& name, const QByteArray& data, const QString& mimeType);

    // Which files fromURL takes: those the editor adds (images and PDF documents), or any kind,
    // as the attachments of another manager's export may be.
    enum FileTypes { SupportedTypes, AnyType };
    // Null when the address is not a local regular file of a taken type that can be read.
    // The file is opened only after it is known to be a regular file, and never as a device or
    // a FIFO; the file name is kept for display and never used to build a path.
    static MVAttachmentImportPtr fromURL(const QUrl& url, FileTypes types = SupportedTypes);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QByteArray data() const { return m_data; }
    QString mimeType() const { return m_mimeType; }
    bool isTooLarge() const;

    // Re-encodes an image as JPEG, scaled down until it fits the limit. On failure the
    // import keeps its bytes and importErrorMessage() tells why.
    void compressAttachment();
    bool completedCompression() const { return m_completedCompression; }
    QString importErrorMessage() const { return m_importErrorMessage; }

    // The attachment made from this import, with a thumbnail for images.
    DMFileAttachmentPtr makeAttachment() const;

    // The largest attachment in bytes, and that limit as display text ("10 MB").
    static qint64 maxAttachmentSize();
    static QString maxAttachmentSizeFormatted();
    // Tests lower the limit; 0 puts the standard one back.
    static void setMaxAttachmentSize(qint64 bytes);

    // Files beyond this are never read at all, compressible or not.
    static constexpr qint64 ReadLimit = qint64(256) * 1024 * 1024;

private:
    QString m_name;
    QByteArray m_data;
    QString m_mimeType;
    bool m_completedCompression = false;
    QString m_importErrorMessage;
};
