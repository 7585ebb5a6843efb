/*
 * Builds the window for one attachment, puts the viewer chosen by file type into it and takes that
 * viewer down again when the window closes. loadWindow makes the empty frame, windowDidLoad fills
 * it and starts the load, and windowWillClose empties it. The casts of window() rely on loadWindow
 * creating an OLAttachmentWindow.
 */
#include "attachments/OLAttachmentWindowController.h"

#include "attachments/OLAttachmentWindow.h"
#include "attachments/OLImageViewController.h"
#include "attachments/OLPDFAttachmentViewController.h"
#include "attachments/OLUnknownAttachmentViewController.h"

#include <QApplication>
#include <QStyle>

OLAttachmentWindowController::OLAttachmentWindowController(DMFileAttachmentPtr attachment, int windowOriginOffset,
                                                           QObject* parent)
    : OLLockingWindowController(QStringLiteral("OLAttachmentWindow"), parent), m_attachment(std::move(attachment)),
      m_windowOriginOffset(windowOriginOffset) {}

OLAttachmentWindowController::~OLAttachmentWindowController() = default;

std::unique_ptr<QWidget> OLAttachmentWindowController::loadWindow() {
    auto window = std::make_unique<OLAttachmentWindow>();
    // The window belongs to the returned unique_ptr; if Qt also deleted it on close, it would be
    // freed twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

void OLAttachmentWindowController::windowDidLoad() {
    OLLockingWindowController::windowDidLoad();
    auto* frame = static_cast<OLAttachmentWindow*>(window());
    frame->setWindowTitle(m_attachment ? m_attachment->name() : QString());
    // No attachment gives -1, which ends in the last branch like any type other than 0 and 1.
    const int type = m_attachment ? m_attachment->fileType() : -1;
    if (type == 0) {
        auto* viewer = new OLImageViewController(m_attachment);
        viewer->setWindowOriginOffset(m_windowOriginOffset);
        viewer->setSizesWindow(true);
        // Adding the viewer to the frame makes the frame its window(). This and the two settings
        // above come before load(), so that sizing and titling during the load reach the right
        // window.
        frame->setContentViewController(viewer);
        viewer->load();
    } else if (type == 1) {
        auto* viewer = new OLPDFAttachmentViewController(m_attachment);
        viewer->setWindowOriginOffset(m_windowOriginOffset);
        viewer->setSizesWindow(true);
        frame->setContentViewController(viewer);
        viewer->load();
    } else {
        auto* viewer = new OLUnknownAttachmentViewController(m_attachment);
        viewer->setWindowOriginOffset(m_windowOriginOffset);
        viewer->setSizesWindow(true);
        frame->setContentViewController(viewer);
        viewer->load();
    }
}

OLAttachmentViewController* OLAttachmentWindowController::viewer() const {
    // The result is null before the window is loaded and again once windowWillClose has emptied
    // it.
    if (!isWindowLoaded())
        return nullptr;
    auto* frame = static_cast<OLAttachmentWindow*>(const_cast<OLAttachmentWindowController*>(this)->window());
    return qobject_cast<OLAttachmentViewController*>(frame->contentViewController());
}

int OLAttachmentWindowController::titleBarHeight() {
    QWidget* frame = window();
    // The difference counts the title bar and any bottom border: a frame of 630 around a content
    // of 600 gives 30. It is known only once the window has been shown.
    const int decorated = frame->frameGeometry().height() - frame->geometry().height();
    // Platforms without decorations (offscreen, some compositors) report none; cascade by the
    // style's title bar then, so windows of one command never sit exactly on top of each other.
    return decorated > 0 ? decorated : QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

void OLAttachmentWindowController::windowWillClose() {
    // The viewer goes with its window, and with it any private copy it handed out.
    if (isWindowLoaded())
        static_cast<OLAttachmentWindow*>(window())->setContentViewController(nullptr);
    // The base class runs last, when the viewer is already gone and viewer() answers null.
    OLLockingWindowController::windowWillClose();
}
