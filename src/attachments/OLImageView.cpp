/*
 * Keeps a full-size picture in m_image and shows a pixmap fitted to the label's present size.
 * Double click and drop both end in takeImageFile, which replaces the picture and then tells the
 * delegate. setImage changes the view alone, so a delegate can call it without being notified
 * again.
 */
#include "attachments/OLImageView.h"

#include "platform/corekeyloft/ui/Prompts.h"
#include "platform/datamodel/MVImageDecoding.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>

namespace {

QString imageFilter() {
    return QObject::tr("Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff)");
}

} // namespace

OLImageView::OLImageView(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setMinimumSize(64, 64);
    // QLabel's size hint follows its pixmap. Ignoring it keeps the picture from steering the
    // layout, which would otherwise react to each rescale.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setFocusPolicy(Qt::StrongFocus);
}

void OLImageView::setImage(const QImage& image) {
    m_image = image;
    rescale();
}

void OLImageView::setEditable(bool editable) {
    m_editable = editable;
    setAcceptDrops(editable);
    setFrameStyle(editable ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
}

bool OLImageView::takeImageFile(const QString& path) {
    const QImage read = MVImageDecoding::readImageFile(path);
    if (read.isNull())
        return false;
    // Encodes and decodes again so that the view and the delegate get the picture with its JPEG
    // losses. A failure at either step leaves the old picture in place.
    const QImage shown = MVImageDecoding::readImage(MVImageDecoding::jpegData(read, 80));
    if (shown.isNull())
        return false;
    setImage(shown);
    if (m_delegate)
        m_delegate->didUpdateImageAndName(shown, QFileInfo(path).completeBaseName());
    return true;
}

void OLImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_editable || event->button() != Qt::LeftButton) {
        QLabel::mouseDoubleClickEvent(event);
        return;
    }
    auto chosen = [this](const QString& path) {
        if (!path.isEmpty())
            takeImageFile(path);
    };
    auto* dialog = new QFileDialog(window(), tr("Choose a Picture"), QString(), imageFilter());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    // The view may be gone by the time the panel answers, and chosen holds a bare this, so self is
    // checked first. Without a chosen file, value(0) is an empty string, which chosen ignores.
    Prompts::shared().filePanel(dialog, [self = QPointer(this), chosen](const QStringList& files) {
        if (self)
            chosen(files.value(0));
    });
}

void OLImageView::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (m_editable && !urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void OLImageView::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first dropped address is used, and the drop is accepted only if that file could be
    // read as a picture.
    if (m_editable && !urls.isEmpty() && urls.first().isLocalFile() && takeImageFile(urls.first().toLocalFile()))
        event->acceptProposedAction();
}

void OLImageView::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    rescale();
}

// Shrinks but does not enlarge: in a 400x300 area a 1600x900 picture becomes 400x225, while a
// 200x100 one stays as it is. Starting from m_image each time keeps repeated resizing from adding
// up losses.
void OLImageView::rescale() {
    if (m_image.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    const QSize target = contentsRect().size();
    QImage scaled = m_image;
    if (m_image.width() > target.width() || m_image.height() > target.height())
        scaled = m_image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(QPixmap::fromImage(scaled));
}
