// Copying attachments to the clipboard and reading what a paste onto the attachments tab adds.

#include "editor/OLEntryAttachmentsPasteboard.h"

#include "platform/datamodel/DataModelException.h"
#include "platform/foundation/Logging.h"
#include "platform/corekeyloft/MVEraseboard.h"
#include "platform/datamodel/MVImageDecoding.h"
#include "attachments/OLAttachmentRules.h"

#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QImage>
#include <QMimeData>

namespace {
// Every picture and PDF copied from an entry, in their order: a list of (file type, bytes).
const QString CopiedAttachmentsMimeType = QStringLiteral("application/x-keyloft-attachments");

// A file on the clipboard counts when it is a local file whose type an attachment can hold.
QList<QUrl> pastableFileUrls(const QMimeData* data) {
    QList<QUrl> urls;
    if (data && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile() && DMFileAttachment::isFileURLSupportedType(url))
                urls << url;
    return urls;
}

QByteArray jpegFrom(const QImage& image) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

QImage clipboardImage(const QMimeData* data) {
    if (!data)
        return {};
    if (data->hasImage())
        return qvariant_cast<QImage>(data->imageData());
    if (data->hasFormat(QStringLiteral("image/tiff")))
        return MVImageDecoding::readImage(data->data(QStringLiteral("image/tiff")));
    return {};
}

bool clipboardHoldsImageOrPdf(const QMimeData* data) {
    return data && (data->hasImage() || data->hasFormat(QStringLiteral("image/tiff")) ||
                    data->hasFormat(OLEntryAttachmentsPasteboard::PdfMimeType));
}
} // namespace

QList<MVAttachmentImportPtr> OLEntryAttachmentsPasteboard::importsFromPasteboard() {
    const QMimeData* data = MVEraseboard::sharedEraseboard().pasteboard()->mimeData();
    QList<MVAttachmentImportPtr> imports;
    const QList<QUrl> urls = pastableFileUrls(data);
    for (const QUrl& url : urls)
        if (MVAttachmentImportPtr import = MVAttachmentImport::fromURL(url))
            imports << import;
    if (urls.isEmpty() && data && data->hasFormat(CopiedAttachmentsMimeType)) {
        // Attachments copied in Keyloft, every one of them; each kind is counted on its own.
        QList<QPair<int, QByteArray>> copied;
        QDataStream in(data->data(CopiedAttachmentsMimeType));
        in >> copied;
        int images = 0;
        int pdfs = 0;
        for (const auto& [kind, bytes] : std::as_const(copied)) {
            if (kind == DMFileAttachment::PDFFile && bytes.startsWith("%PDF")) {
                imports << MVAttachmentImportPtr::create(
                    OLAttachmentRules::pastedItemName(tr("Pasted PDF"), pdfs++, QStringLiteral("pdf")), bytes,
                    DMFileAttachment::mimeTypeForFileName(QStringLiteral("a.pdf")));
            } else if (kind == DMFileAttachment::ImageFile) {
                const QImage image = MVImageDecoding::readImage(bytes);
                if (!image.isNull())
                    imports << MVAttachmentImportPtr::create(
                        OLAttachmentRules::pastedItemName(tr("Pasted Image"), images++, QStringLiteral("jpg")),
                        jpegFrom(image), DMFileAttachment::mimeTypeForFileName(QStringLiteral("a.jpg")));
            }
        }
    } else if (urls.isEmpty()) {
        // Another application's clipboard holds one image and one PDF at most.
        const QImage image = clipboardImage(data);
        if (!image.isNull())
            imports << MVAttachmentImportPtr::create(
                OLAttachmentRules::pastedItemName(tr("Pasted Image"), 0, QStringLiteral("jpg")), jpegFrom(image),
                DMFileAttachment::mimeTypeForFileName(QStringLiteral("a.jpg")));
        if (data && data->hasFormat(PdfMimeType))
            imports << MVAttachmentImportPtr::create(
                OLAttachmentRules::pastedItemName(tr("Pasted PDF"), 0, QStringLiteral("pdf")), data->data(PdfMimeType),
                DMFileAttachment::mimeTypeForFileName(QStringLiteral("a.pdf")));
    }
    return imports;
}

bool OLEntryAttachmentsPasteboard::canPaste() {
    const QMimeData* data = MVEraseboard::sharedEraseboard().pasteboard()->mimeData();
    return !pastableFileUrls(data).isEmpty() || clipboardHoldsImageOrPdf(data);
}

bool OLEntryAttachmentsPasteboard::copyAttachments(const QList<DMFileAttachmentPtr>& attachments) {
    // Other applications see the first PDF and the first image (a clipboard item holds one
    // of each); Keyloft itself reads every copied picture and PDF from its own format.
    auto* data = new QMimeData;
    QList<QPair<int, QByteArray>> copied;
    for (const DMFileAttachmentPtr& attachment : attachments) {
        try {
            attachment->loadBinaryData();
        } catch (const DataModelException& error) {
            qCWarning(lcEditor) << "Loading an attachment to copy failed:" << error.what();
            continue;
        }
        if (attachment->fileType() == DMFileAttachment::PDFFile) {
            if (!data->hasFormat(PdfMimeType))
                data->setData(PdfMimeType, attachment->data());
            copied.append({DMFileAttachment::PDFFile, attachment->data()});
        } else if (attachment->fileType() == DMFileAttachment::ImageFile) {
            const QImage image = MVImageDecoding::readImage(attachment->data());
            if (image.isNull())
                continue;
            if (!data->hasImage())
                data->setImageData(image);
            copied.append({DMFileAttachment::ImageFile, attachment->data()});
        }
    }
    if (copied.isEmpty()) {
        delete data;
        return false;
    }
    QByteArray items;
    QDataStream out(&items, QIODevice::WriteOnly);
    out << copied;
    data->setData(CopiedAttachmentsMimeType, items);
    MVEraseboard::sharedEraseboard().writePasteboardItems(data);
    return true;
}
