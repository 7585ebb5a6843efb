/*
 * Screens files dragged over the widget and passes the dropped ones on. The same test runs when a
 * drag enters and again as it moves, so the user sees a refusal before letting go. The drop then
 * keeps the local files and calls the dragging delegate, a borrowed pointer that may be null.
 */
#include "attachments/OLAttachmentDropDestinationView.h"

#include "platform/datamodel/DMFileAttachment.h"
#include "platform/foundation/Logging.h"
#include "attachments/OLEntryViewAttachmentDragging.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace {
bool acceptable(const QMimeData* data, Qt::DropActions actions) {
    // A source that offers only move or link is refused, since the files are to be read and left
    // where they are.
    if (!data || !data->hasUrls() || !actions.testFlag(Qt::CopyAction))
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return false;
    // One unsupported file refuses the whole drag.
    for (const QUrl& url : urls)
        if (!DMFileAttachment::isFileURLSupportedType(url))
            return false;
    return true;
}
} // namespace

OLAttachmentDropDestinationView::OLAttachmentDropDestinationView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("attachmentDropDestinationView"));
    setAcceptDrops(true);
}

void OLAttachmentDropDestinationView::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptable(event->mimeData(), event->possibleActions())) {
        // The action is set by hand because the source may propose a move, after which it could
        // delete its own file.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void OLAttachmentDropDestinationView::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptable(event->mimeData(), event->possibleActions())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void OLAttachmentDropDestinationView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    QList<QUrl> urls;
    if (data)
        for (const QUrl& url : data->urls())
            if (url.isLocalFile())
                urls << url;
    // The drag came from another application, which is still the active one, so this window comes
    // forward whether or not the drop is taken.
    if (QWidget* top = window()) {
        top->raise();
        top->activateWindow();
    }
    if (!urls.isEmpty() && m_draggingDelegate) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_draggingDelegate->receivedDraggedFileURLs(urls);
        return;
    }
    // Reached when no local file was dropped or no delegate is set; the formats in the log help to
    // tell the two apart.
    qCWarning(lcAttachments).noquote() << QStringLiteral(
                                              "Pasteboard did not return any file objects, property list object for "
                                              "NSPasteboardTypeFileURL appears to be of type: %1")
                                              .arg(data ? data->formats().join(QLatin1Char(','))
                                                        : QStringLiteral("nil"));
    QApplication::beep();
    event->ignore();
}
